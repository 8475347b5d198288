#include "DragDrop.h"

#include <commctrl.h>
#include <commdlg.h>
#include <richedit.h>
#include <shellapi.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <stdexcept>

#include "quarrow/ui/ErrorText.h"
#include "quarrow/ui/SafeSave.h"
#include "WideText.h"

namespace quarrow::win32 {
namespace {

constexpr int kClientWidth = 688;
constexpr int kClientHeight = 303;
// The band of the window's grey between the frame and the client area, as a form's border
// width: outside the client area, so that the controls keep their places.
constexpr int kBorderBand = 2;
constexpr int kLeft = 233;
constexpr int kTop = 172;
constexpr COLORREF kBackground = RGB(160, 160, 164);
constexpr int kFontPoints = 8;

constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = WS_EX_CONTROLPARENT;
constexpr wchar_t kFormClass[] = L"QuarrowForm";
constexpr wchar_t kPanelClass[] = L"QuarrowPanel";
// The file dialog's buffer: room for the longest path the system takes.
constexpr std::size_t kLongestPath = 32768;

// A drop's reading says there is something to take with this message; the window then takes
// what is waiting on a timer, whose messages come after input and painting, so that a stream
// of reports never starves the window. Each tick appends for a bounded time.
constexpr UINT kDropItemsWaiting = WM_APP + 1;
constexpr UINT_PTR kDropTakeTimer = 1;
constexpr UINT kDropTakeMs = 15;
constexpr auto kAppendBudget = std::chrono::milliseconds(40);
constexpr std::size_t kReportsPerAppend = 64;
// A drop still being read after this long shows the progress dialog.
constexpr UINT_PTR kProgressTimer = 2;
constexpr UINT kProgressDelayMs = 500;

// A component's place in its parent at 96 pixels per inch.
struct Place {
    int left, top, width, height;
};
constexpr Place kDropBox{8, 8, 121, 25};
constexpr Place kDoc{144, 0, 545, 297};
constexpr Place kSaveButton{32, 48, 75, 25};
constexpr Place kClearButton{32, 80, 75, 25};
constexpr Place kPanel{0, 112, 137, 185};
constexpr Place kLabel{8, 8, 38, 13};
constexpr Place kDiskLabelBox{8, 32, 97, 17};
constexpr Place kDirListBox{8, 56, 97, 17};
constexpr Place kNdosBox{8, 80, 121, 17};

std::string applicationTitle() {
    std::wstring file(kLongestPath, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, file.data(), static_cast<DWORD>(file.size()));
    file.resize(length);
    const std::string title = ui::titleOfProgram(narrowToUtf8(file));
    return title.empty() ? "Quarrow" : title;
}

int CALLBACK noteFontFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

bool fontExists(const wchar_t* face) {
    LOGFONTW query{};
    query.lfCharSet = DEFAULT_CHARSET;
    wcsncpy(query.lfFaceName, face, LF_FACESIZE - 1);
    bool found = false;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &query, noteFontFound, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found;
}

// MS Sans Serif at 8 points, the font the layout was made for; else the system's message font.
HFONT createWindowFont(UINT dpi) {
    if (fontExists(L"MS Sans Serif")) {
        LOGFONTW font{};
        font.lfHeight = -MulDiv(kFontPoints, static_cast<int>(dpi), 72);
        font.lfCharSet = DEFAULT_CHARSET;
        wcsncpy(font.lfFaceName, L"MS Sans Serif", LF_FACESIZE - 1);
        return CreateFontIndirectW(&font);
    }
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0, dpi);
    return CreateFontIndirectW(&metrics.lfMessageFont);
}

HWND createChild(HWND parent, const wchar_t* windowClass, const wchar_t* text, DWORD style, DWORD exStyle = 0) {
    HWND child = CreateWindowExW(exStyle, windowClass, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                                 nullptr, reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE)),
                                 nullptr);
    if (child == nullptr) {
        throw std::runtime_error("Cannot create a window component");
    }
    return child;
}

bool isChecked(HWND box) { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }
void setChecked(HWND box, bool checked) {
    SendMessageW(box, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// The rich edit's own window procedure, which listingProc passes everything on to.
WNDPROC richEditProc = nullptr;

// Tab moves on to the next component, as the tab order says, rather than typing a tab:
// the rich edit asks for every key, Tab included, and is told here not to take Tab.
LRESULT CALLBACK listingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = CallWindowProcW(richEditProc, window, message, wParam, lParam);
    if (message == WM_GETDLGCODE && wParam == VK_TAB) {
        result &= ~static_cast<LRESULT>(DLGC_WANTTAB | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE);
    }
    return result;
}

// The drop box's own window procedure, which dropBoxProc passes everything else on to.
WNDPROC editProc = nullptr;

// Drops are handled in the message loop before dispatch. One that reaches the drop box
// itself came through the loop of a message box or the save dialog, while the window was
// not taking input: it is finished and dropped.
LRESULT CALLBACK dropBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DROPFILES) {
        DragFinish(reinterpret_cast<HDROP>(wParam));
        return 0;
    }
    return CallWindowProcW(editProc, window, message, wParam, lParam);
}

std::wstring wideText(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

// A control that is not drawn while it lives, and is drawn afresh when it goes.
class DrawingHeld {
public:
    explicit DrawingHeld(HWND control) : control_(control) { SendMessageW(control_, WM_SETREDRAW, FALSE, 0); }
    ~DrawingHeld() {
        SendMessageW(control_, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(control_, nullptr, TRUE);
    }
    DrawingHeld(const DrawingHeld&) = delete;
    DrawingHeld& operator=(const DrawingHeld&) = delete;

private:
    HWND control_;
};

}  // namespace

TForm1::TForm1(HINSTANCE instance) : background_(CreateSolidBrush(kBackground)) {
    // The rich edit's window class comes with its library.
    if (LoadLibraryW(L"Msftedit.dll") == nullptr) {
        throw std::runtime_error("Cannot load the rich edit library Msftedit.dll");
    }
    // The progress dialog's bar.
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    WNDCLASSEXW form{};
    form.cbSize = sizeof(form);
    form.lpfnWndProc = formProc;
    form.hInstance = instance;
    form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    form.hbrBackground = background_;
    form.hIcon = LoadIconW(instance, L"MAINICON");
    form.lpszClassName = kFormClass;
    WNDCLASSEXW panel = form;
    panel.lpfnWndProc = panelProc;
    panel.hIcon = nullptr;
    panel.lpszClassName = kPanelClass;
    if (RegisterClassExW(&form) == 0 || RegisterClassExW(&panel) == 0) {
        throw std::runtime_error("Cannot register the window classes");
    }
    const std::wstring caption = L"Quarrow";
    form_ = CreateWindowExW(kFormExStyle, kFormClass, caption.c_str(), kFormStyle, kLeft, kTop, kClientWidth,
                            kClientHeight, nullptr, nullptr, instance, this);
    if (form_ == nullptr) {
        throw std::runtime_error("Cannot create the window");
    }
    dpi_ = GetDpiForWindow(form_);
    createComponents();
    find_ = std::make_unique<ListingFind>(form_, doc, applicationTitle(),
                                          [this](const std::string& message) { showError(message); });
    applyFont();
    placeComponents();
    FormCreate();
}

TForm1::~TForm1() {
    abandonReading();
    if (form_ != nullptr && closedByUser_) {
        // It goes with the program (see FormClose); it only stops calling on this object.
        SetWindowLongPtrW(form_, GWLP_USERDATA, 0);
    } else if (form_ != nullptr) {
        DestroyWindow(form_);
    }
    if (font_ != nullptr) {
        DeleteObject(font_);
    }
    DeleteObject(background_);
}

void TForm1::createComponents() {
    edtDragFilesHere = createChild(form_, L"EDIT", L"Drag ADF files here...", WS_TABSTOP | ES_AUTOHSCROLL,
                                   WS_EX_CLIENTEDGE);
    doc = createListing();
    Button1 = createChild(form_, L"BUTTON", L"Save List", WS_TABSTOP | BS_PUSHBUTTON);
    Button2 = createChild(form_, L"BUTTON", L"Clear List", WS_TABSTOP | BS_PUSHBUTTON);
    Panel1 = createChild(form_, kPanelClass, L"", 0, WS_EX_CONTROLPARENT);
    Label1 = createChild(Panel1, L"STATIC", L"Include:", SS_LEFT);
    cbDiskLabel = createChild(Panel1, L"BUTTON", L"Disk Label", WS_TABSTOP | BS_AUTOCHECKBOX);
    cbDirList = createChild(Panel1, L"BUTTON", L"Directory List", WS_TABSTOP | BS_AUTOCHECKBOX);
    cbNDOS = createChild(Panel1, L"BUTTON", L"Only list NDOS disks", WS_TABSTOP | BS_AUTOCHECKBOX);

    editProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(edtDragFilesHere, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(dropBoxProc)));
    setReportOptions(ReportOptions{});
}

HWND TForm1::createListing() {
    HWND listing = createChild(form_, MSFTEDIT_CLASS, L"",
                               WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | ES_DISABLENOSCROLL,
                               WS_EX_CLIENTEDGE);
    richEditProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(listing, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(listingProc)));
    // Plain text, set while the control is still empty; room for any listing; told of edits.
    SendMessageW(listing, EM_SETTEXTMODE, TM_PLAINTEXT | TM_MULTILEVELUNDO | TM_MULTICODEPAGE, 0);
    SendMessageW(listing, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
    SendMessageW(listing, EM_SETEVENTMASK, 0, ENM_CHANGE);
    return listing;
}

int TForm1::scaled(int pixels) const { return MulDiv(pixels, static_cast<int>(dpi_), USER_DEFAULT_SCREEN_DPI); }

void TForm1::placeComponents() {
    // The band scaled as WM_NCCALCSIZE takes it off, so that the client area is exactly the
    // layout's size at any DPI.
    const int band = scaled(kBorderBand);
    RECT frame{0, 0, scaled(kClientWidth) + 2 * band, scaled(kClientHeight) + 2 * band};
    AdjustWindowRectExForDpi(&frame, kFormStyle, FALSE, kFormExStyle, dpi_);
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(placement);
    GetWindowPlacement(form_, &placement);
    placement.rcNormalPosition = RECT{kLeft, kTop, kLeft + frame.right - frame.left, kTop + frame.bottom - frame.top};
    SetWindowPlacement(form_, &placement);

    const auto place = [this](HWND component, const Place& at) {
        MoveWindow(component, scaled(at.left), scaled(at.top), scaled(at.width), scaled(at.height), TRUE);
    };
    place(edtDragFilesHere, kDropBox);
    place(doc, kDoc);
    place(Button1, kSaveButton);
    place(Button2, kClearButton);
    place(Panel1, kPanel);
    place(Label1, kLabel);
    place(cbDiskLabel, kDiskLabelBox);
    place(cbDirList, kDirListBox);
    place(cbNDOS, kNdosBox);
}

void TForm1::applyFont() {
    HFONT previous = font_;
    font_ = createWindowFont(dpi_);
    for (HWND component : {edtDragFilesHere, doc, Button1, Button2, Label1, cbDiskLabel, cbDirList, cbNDOS}) {
        SendMessageW(component, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    }
    if (previous != nullptr) {
        DeleteObject(previous);
    }
}

void TForm1::show(int showCommand) {
    ShowWindow(form_, showCommand);
    UpdateWindow(form_);
    SetFocus(edtDragFilesHere);
}

void TForm1::FormCreate() {
    // The drop box, and no other window, takes files from the shell.
    DragAcceptFiles(edtDragFilesHere, TRUE);
}

// A drop still being read is cancelled, and its threads are done; then the program ends, and
// the window goes with it. It is not destroyed first: hiding a window that wine leaves to a
// window manager waits up to 2 s for the window manager's answer, which never comes where
// none runs, and the system takes a program's windows away as it ends.
void TForm1::FormClose() {
    abandonReading();
    closedByUser_ = true;
    PostQuitMessage(0);
}

LRESULT CALLBACK TForm1::formProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* created = static_cast<TForm1*>(creation->lpCreateParams);
        created->form_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    }
    auto* form = reinterpret_cast<TForm1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (form == nullptr || form->form_ != window) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    // No exception crosses into the system: whatever a handler raises is shown here.
    try {
        return form->handleMessage(message, wParam, lParam);
    } catch (...) {
        form->showError(ui::messageOf(std::current_exception()));
        return 0;
    }
}

// The panel draws its raised edge and hands its check boxes' notices to the form.
LRESULT CALLBACK TForm1::panelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        return SendMessageW(GetParent(window), message, wParam, lParam);
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC canvas = BeginPaint(window, &paint);
        RECT edge;
        GetClientRect(window, &edge);
        DrawEdge(canvas, &edge, BDR_RAISEDINNER, BF_RECT);
        EndPaint(window, &paint);
        return 0;
    }
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// Called after the system has drawn the frame, which leaves the band alone.
void TForm1::paintBorderBand() const {
    RECT window;
    RECT client;
    if (!GetWindowRect(form_, &window) || !GetClientRect(form_, &client)) {
        return;
    }
    MapWindowPoints(form_, nullptr, reinterpret_cast<POINT*>(&client), 2);
    OffsetRect(&client, -window.left, -window.top);
    RECT band = client;
    InflateRect(&band, scaled(kBorderBand), scaled(kBorderBand));
    HDC canvas = GetWindowDC(form_);
    if (canvas == nullptr) {
        return;
    }
    ExcludeClipRect(canvas, client.left, client.top, client.right, client.bottom);
    FillRect(canvas, &band, background_);
    ReleaseDC(form_, canvas);
}

LRESULT TForm1::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (find_ && message == ListingFind::findMessage()) {
        find_->onFindMessage(lParam);
        return 0;
    }
    switch (message) {
    case WM_NCCALCSIZE: {
        // The client area is the system's less the band on each side.
        const LRESULT result = DefWindowProcW(form_, message, wParam, lParam);
        RECT* client = wParam != FALSE ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0]
                                       : reinterpret_cast<RECT*>(lParam);
        InflateRect(client, -scaled(kBorderBand), -scaled(kBorderBand));
        return result;
    }
    case WM_NCPAINT:
    case WM_NCACTIVATE: {
        const LRESULT result = DefWindowProcW(form_, message, wParam, lParam);
        paintBorderBand();
        return result;
    }
    case kDropItemsWaiting:
        SetTimer(form_, kDropTakeTimer, kDropTakeMs, nullptr);
        return 0;
    case WM_TIMER:
        if (wParam == kDropTakeTimer) {
            takeDropItems();
            return 0;
        }
        if (wParam == kProgressTimer) {
            showProgress();
            return 0;
        }
        break;
    case WM_COMMAND:
        if (lParam != 0) {
            onCommand(reinterpret_cast<HWND>(lParam), HIWORD(wParam));
            return 0;
        }
        // A key of Find's.
        if (HIWORD(wParam) == 1 && find_ && find_->onCommand(LOWORD(wParam))) {
            return 0;
        }
        break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
        // The label and the check boxes sit on the window's grey, as the buttons' corners do.
        HDC canvas = reinterpret_cast<HDC>(wParam);
        SetBkColor(canvas, kBackground);
        SetBkMode(canvas, TRANSPARENT);
        return reinterpret_cast<LRESULT>(background_);
    }
    case WM_ACTIVATE:
        // Keyboard focus returns to the component that had it.
        if (LOWORD(wParam) == WA_INACTIVE) {
            lastFocus_ = GetFocus();
        } else if (lastFocus_ != nullptr && IsChild(form_, lastFocus_)) {
            SetFocus(lastFocus_);
            return 0;
        }
        break;
    case WM_DPICHANGED: {
        dpi_ = HIWORD(wParam);
        applyFont();
        placeComponents();
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(form_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_CLOSE:
        FormClose();
        return 0;
    case WM_DESTROY:
        abandonReading();
        form_ = nullptr;
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(form_, message, wParam, lParam);
}

void TForm1::onCommand(HWND control, WORD code) {
    if (control == doc && code == EN_CHANGE) {
        followListingEdit();
    } else if (code == BN_CLICKED) {
        if (control == Button1) {
            Button1Click();
        } else if (control == Button2) {
            Button2Click();
        } else if (control == cbNDOS) {
            cbNDOSClick();
        } else if (control == cbDiskLabel) {
            cbDiskLabelClick();
        } else if (control == cbDirList) {
            cbDirListClick();
        }
    }
}

void TForm1::AppMessage(const MSG& msg, bool& handled) {
    if (msg.message != WM_DROPFILES) {
        return;
    }
    handled = true;
    const auto drop = reinterpret_cast<HDROP>(msg.wParam);
    if (msg.hwnd != edtDragFilesHere) {
        // Only the drop box takes files; a drop aimed anywhere else is finished and swallowed.
        DragFinish(drop);
        return;
    }
    try {
        dropFiles(drop);
    } catch (...) {
        showError(ui::messageOf(std::current_exception()));
    }
}

bool TForm1::isDialogMessage(MSG& msg) const {
    if (progressDialog_ && progressDialog_->isDialogMessage(msg)) {
        return true;
    }
    if (find_ && find_->translate(msg)) {
        return true;
    }
    return IsDialogMessageW(form_, &msg) != FALSE;
}

// Takes the whole paths and finishes the drop, then starts reading them. While a drop is
// read, another is refused: the drop box takes no files until it ends, and one that comes
// all the same is finished unread.
void TForm1::dropFiles(HDROP drop) {
    if (reading_) {
        DragFinish(drop);
        return;
    }
    std::vector<std::string> files;
    try {
        const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT index = 0; index < count; ++index) {
            const UINT length = DragQueryFileW(drop, index, nullptr, 0);
            std::wstring path(length + 1, L'\0');
            path.resize(DragQueryFileW(drop, index, path.data(), length + 1));
            files.push_back(narrowToUtf8(path));
        }
    } catch (...) {
        DragFinish(drop);
        throw;
    }
    DragFinish(drop);
    startReading(std::move(files));
}

// The options in force now apply to the whole drop. Save List and Clear List wait for its end.
void TForm1::startReading(std::vector<std::string> files) {
    HWND window = form_;
    // Runs on the reading's threads, which say nothing more until the window has taken
    // everything waiting: one message, however many images.
    reading_ = std::make_unique<ui::DropReading>(std::move(files), reportOptions(),
                                                 [window] { PostMessageW(window, kDropItemsWaiting, 0, 0); });
    setCommandsEnabled(false);
    SetTimer(form_, kProgressTimer, kProgressDelayMs, nullptr);
}

void TForm1::takeDropItems() {
    if (!reading_) {
        KillTimer(form_, kDropTakeTimer);
        return;
    }
    try {
        const bool tookAny = appendWaitingReports();
        const ui::DropProgress progress = reading_->progress();
        if (progressDialog_) {
            progressDialog_->show(progress);
        }
        if (taskbar_ && progress.total) {
            taskbar_->show(progress.filesRead, *progress.total);
        }
        if (reading_->finished()) {
            endReading();
        } else if (!tookAny) {
            // Nothing waited, so the reading tells again when something does.
            KillTimer(form_, kDropTakeTimer);
        }
    } catch (...) {
        abandonReading();
        throw;
    }
}

// In slices of reports, for a bounded time; what is left waits in the reading, which reads
// no further ahead than it lets wait. The listing is drawn once at the end, not after each
// slice: under wine that took a third of a long drop's time. True if there was anything to
// append.
bool TForm1::appendWaitingReports() {
    const auto start = std::chrono::steady_clock::now();
    std::vector<ui::DropReport> slice = reading_->takeReports(kReportsPerAppend);
    if (slice.empty()) {
        return false;
    }
    {
        const DrawingHeld held(doc);
        for (;;) {
            appendToListing(slice);
            if (slice.size() < kReportsPerAppend || std::chrono::steady_clock::now() - start >= kAppendBudget) {
                break;
            }
            slice = reading_->takeReports(kReportsPerAppend);
            if (slice.empty()) {
                break;
            }
        }
    }
    SendMessageW(doc, EM_SCROLLCARET, 0, 0);
    return true;
}

void TForm1::showProgress() {
    KillTimer(form_, kProgressTimer);
    if (!reading_ || progressDialog_) {
        return;
    }
    try {
        taskbar_ = std::make_unique<TaskbarProgress>(form_);
        taskbar_->busy();
        const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(form_, GWLP_HINSTANCE));
        progressDialog_ = std::make_unique<ProgressDialog>(instance, form_, [this] { cancelReading(); });
        progressDialog_->show(reading_->progress());
    } catch (...) {
        abandonReading();
        throw;
    }
}

// The reading stops after the image at hand; what it read stays, and the drop ends as usual.
void TForm1::cancelReading() noexcept {
    try {
        if (reading_) {
            reading_->cancel();
        }
    } catch (...) {
        showError(ui::messageOf(std::current_exception()));
    }
}

// Every report is in the listing: the commands come back, then the drop's errors are shown,
// in the order they came: those inside folders and archives in one box, then a dropped file's
// (which ended the drop).
void TForm1::endReading() {
    KillTimer(form_, kDropTakeTimer);
    KillTimer(form_, kProgressTimer);
    const ui::DropSummary summary = reading_->summary();
    reading_.reset();
    setCommandsEnabled(true);
    progressDialog_.reset();
    taskbar_.reset();
    if (const std::string inside = ui::insideErrorsText(summary); !inside.empty()) {
        showError(inside);
    }
    if (summary.fileError) {
        showError(*summary.fileError);
    }
}

// Cancels and waits for the reading's threads, which stop after the image at hand; the
// reports not yet in the listing are dropped.
void TForm1::abandonReading() noexcept {
    if (form_ != nullptr) {
        KillTimer(form_, kDropTakeTimer);
        KillTimer(form_, kProgressTimer);
    }
    reading_.reset();
    progressDialog_.reset();
    taskbar_.reset();
    if (form_ != nullptr) {
        setCommandsEnabled(true);
    }
}

void TForm1::setCommandsEnabled(bool enabled) {
    EnableWindow(Button1, enabled ? TRUE : FALSE);
    EnableWindow(Button2, enabled ? TRUE : FALSE);
    DragAcceptFiles(edtDragFilesHere, enabled ? TRUE : FALSE);
    find_->setEnabled(enabled);
}

// All the reports' text goes in with one insertion.
void TForm1::appendToListing(std::span<const ui::DropReport> reports) {
    std::u16string added;
    std::vector<ui::TextRun> runs;
    for (const ui::DropReport& report : reports) {
        const std::u16string& before = added.empty() ? docText_ : added;
        const bool startOnNewLine = !before.empty() && before.back() != u'\r';
        for (ui::TextRun& run : ui::reportRuns(report.lines, report.path, ui::LineBreaks{u'\r', u'\r'}, startOnNewLine)) {
            added += run.text;
            runs.push_back(std::move(run));
        }
    }
    if (runs.empty()) {
        return;
    }
    // The window's own insertion is not a user edit: the control is not to report it.
    const LRESULT events = SendMessageW(doc, EM_SETEVENTMASK, 0, 0);
    const auto end = static_cast<LONG>(docText_.size());
    CHARRANGE atEnd{end, end};
    SendMessageW(doc, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&atEnd));
    SendMessageW(doc, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(wideText(added).c_str()));
    SendMessageW(doc, EM_SETEVENTMASK, 0, events);
    docText_ += added;
    docRuns_.append(runs);
    find_->listingChanged(ui::TextEdit{docText_.size() - added.size(), 0, added.size()}, docText_);
    // Should the control have changed what it was given, what it holds is what counts.
    if (listingLength() != docText_.size()) {
        followListingEdit();
    }
}

std::size_t TForm1::listingLength() const {
    GETTEXTLENGTHEX lengthQuery{GTL_NUMCHARS | GTL_PRECISE, 1200};
    return static_cast<std::size_t>(SendMessageW(doc, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&lengthQuery), 0));
}

std::u16string TForm1::listingText() const {
    const std::size_t length = listingLength();
    std::wstring text(length + 1, L'\0');
    GETTEXTEX query{};
    query.cb = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    query.flags = GT_DEFAULT;
    query.codepage = 1200;
    const auto copied = static_cast<std::size_t>(
        SendMessageW(doc, EM_GETTEXTEX, reinterpret_cast<WPARAM>(&query), reinterpret_cast<LPARAM>(text.data())));
    text.resize(std::min(copied, length));
    return std::u16string(text.begin(), text.end());
}

// Each user edit (a key, a paste, a cut, an undo) is one contiguous change: what differs
// between the text seen last and now is what the user typed.
void TForm1::followListingEdit() {
    std::u16string text = listingText();
    CHARRANGE selection{};
    SendMessageW(doc, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selection));
    const ui::TextEdit edit = ui::editBetween(docText_, text, static_cast<std::size_t>(selection.cpMax));
    docRuns_.apply(edit);
    docText_ = std::move(text);
    find_->listingChanged(edit, docText_);
}

void TForm1::Button1Click() {
    std::wstring file(kLongestPath, L'\0');
    const std::wstring initial = L"results.txt";
    std::copy(initial.begin(), initial.end(), file.begin());
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = form_;
    dialog.lpstrFilter = L"Text Files\0*.txt\0";
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrDefExt = L"txt";
    // No question before replacing a file.
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING;
    if (GetSaveFileNameW(&dialog) == 0) {
        if (const DWORD failure = CommDlgExtendedError(); failure != 0) {
            throw std::runtime_error("The save dialog failed with error " + std::to_string(failure));
        }
        return;
    }
    file.resize(wcslen(file.c_str()));
    saveListing(file);
    const std::wstring saved = L"File saved as " + file;
    MessageBoxW(form_, saved.c_str(), wide(applicationTitle()).c_str(), MB_OK);
}

void TForm1::saveListing(const std::wstring& path) const {
    const ui::SavedListing saved = docRuns_.saved(listingText());
    if (ui::writeFileReplacing(std::filesystem::path(path), saved.bytes)) {
        throw std::runtime_error("Cannot create file " + narrowToUtf8(path));
    }
}

// An empty listing control takes the old one's place, in the tab order too. Emptying a long
// listing in place kept wine's rich edit busy for over 40 seconds with 7,000 reports; a new
// control costs the same whatever the listing held.
void TForm1::Button2Click() {
    HWND fresh = createListing();
    SetWindowPos(fresh, edtDragFilesHere, scaled(kDoc.left), scaled(kDoc.top), scaled(kDoc.width),
                 scaled(kDoc.height), SWP_NOACTIVATE);
    SendMessageW(fresh, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    HWND old = doc;
    doc = fresh;
    if (GetFocus() == old) {
        SetFocus(doc);
    }
    if (lastFocus_ == old) {
        lastFocus_ = doc;
    }
    DestroyWindow(old);
    const ui::TextEdit cleared{0, docText_.size(), 0};
    docText_.clear();
    docRuns_.clear();
    find_->listingChanged(cleared, docText_);
}

ReportOptions TForm1::reportOptions() const {
    return ReportOptions{isChecked(cbDiskLabel), isChecked(cbDirList), isChecked(cbNDOS)};
}

void TForm1::setReportOptions(const ReportOptions& options) {
    setChecked(cbDiskLabel, options.diskLabel);
    setChecked(cbDirList, options.dirList);
    setChecked(cbNDOS, options.ndosOnly);
}

void TForm1::keepOptionsConsistent(ui::OptionBox changed) { setReportOptions(ui::interlock(reportOptions(), changed)); }

void TForm1::cbNDOSClick() { keepOptionsConsistent(ui::OptionBox::NdosOnly); }
void TForm1::cbDiskLabelClick() { keepOptionsConsistent(ui::OptionBox::DiskLabel); }
void TForm1::cbDirListClick() { keepOptionsConsistent(ui::OptionBox::DirList); }

void TForm1::showError(const std::string& message) noexcept {
    try {
        const std::wstring text = wide(ui::withFullStop(message));
        MessageBoxW(form_, text.c_str(), wide(applicationTitle()).c_str(), MB_OK | MB_ICONERROR);
    } catch (...) {
        // Out of memory for the box's text: the plainest box the system can still show.
        MessageBoxW(form_, L"Out of memory.", L"Quarrow", MB_OK | MB_ICONERROR);
    }
}

}  // namespace quarrow::win32
