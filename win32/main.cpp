// The program's entry: the Quarrow window and the message loop.

#include <windows.h>

#include <exception>

#include "DragDrop.h"
#include "TaskbarProgress.h"
#include "quarrow/ui/ErrorText.h"
#include "WideText.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    try {
        // For the taskbar button's progress.
        const quarrow::win32::ComApartment com;
        quarrow::win32::TForm1 form(instance);
        form.show(showCommand);
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            // The application-wide hook sees each message before it is dispatched.
            bool handled = false;
            form.AppMessage(msg, handled);
            if (!handled && !form.isDialogMessage(msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
        return static_cast<int>(msg.wParam);
    } catch (...) {
        const std::wstring text =
            quarrow::win32::wide(quarrow::ui::withFullStop(quarrow::ui::messageOf(std::current_exception())));
        MessageBoxW(nullptr, text.c_str(), L"Quarrow", MB_OK | MB_ICONERROR);
        return 1;
    }
}
