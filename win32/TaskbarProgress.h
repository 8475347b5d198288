#pragma once
// The drop's progress on the window's taskbar button (ITaskbarList3). Where the shell offers
// no taskbar list (an older shell, or wine without one), it shows nothing and says nothing:
// the progress dialog carries the same figures.

#include <windows.h>
#include <shobjidl.h>

#include <cstddef>
#include <memory>

namespace quarrow::win32 {

class TaskbarProgress {
public:
    // Needs COM on the calling thread (see ComApartment).
    explicit TaskbarProgress(HWND window);
    // Takes the progress off the button.
    ~TaskbarProgress();
    TaskbarProgress(const TaskbarProgress&) = delete;
    TaskbarProgress& operator=(const TaskbarProgress&) = delete;

    void busy();  // moving to and fro: the total is not known yet
    void show(std::size_t done, std::size_t total);

private:
    struct Release {
        void operator()(IUnknown* object) const { object->Release(); }
    };
    HWND window_;
    std::unique_ptr<ITaskbarList3, Release> taskbar_;
};

// COM, single-threaded, for the life of the window's thread. Should it fail, what needs
// it (the taskbar's progress) does without.
class ComApartment {
public:
    ComApartment() : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComApartment() {
        if (initialised_) {
            CoUninitialize();
        }
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool initialised_;
};

}  // namespace quarrow::win32
