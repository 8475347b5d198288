#pragma once
// The Quarrow window on the Win32 API: a drop box for disk image files, folders and
// archives, the listing of their reports, the report options, the Save List and Clear
// List commands, and Find in the listing. A drop is read off the window's thread; a long
// one shows its progress.

#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "ListingFind.h"
#include "ProgressDialog.h"
#include "TaskbarProgress.h"
#include "quarrow/Report.h"
#include "quarrow/ui/DropReading.h"
#include "quarrow/ui/ListingRuns.h"
#include "quarrow/ui/OptionInterlock.h"

namespace quarrow::win32 {

class TForm1 {
public:
    explicit TForm1(HINSTANCE instance);
    ~TForm1();
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    HWND handle() const { return form_; }
    void show(int showCommand);

    // The application-wide hook: the message loop shows it every message before dispatch.
    // Takes file drops on the drop box, finishes (and swallows) drops anywhere else, and
    // sets handled to stop the message's dispatch.
    void AppMessage(const MSG& msg, bool& handled);

    // The keyboard of the progress dialog, when it is open, Find's keys and dialog, and the
    // keyboard of the window's components.
    bool isDialogMessage(MSG& msg) const;

    // The top-level error handler: an error box with the application's title, the error
    // icon, one OK button and the message under the full-stop rule. Never throws.
    void showError(const std::string& message) noexcept;

private:
    static LRESULT CALLBACK formProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK panelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void onCommand(HWND control, WORD code);

    void createComponents();
    HWND createListing();
    void placeComponents();
    void applyFont();
    void FormCreate();
    void FormClose();

    void dropFiles(HDROP drop);
    void startReading(std::vector<std::string> files);
    void takeDropItems();
    bool appendWaitingReports();
    void showProgress();
    void cancelReading() noexcept;
    void endReading();
    void abandonReading() noexcept;
    void setCommandsEnabled(bool enabled);
    void Button1Click();
    void Button2Click();
    void cbNDOSClick();
    void cbDiskLabelClick();
    void cbDirListClick();
    void keepOptionsConsistent(ui::OptionBox changed);
    ReportOptions reportOptions() const;
    void setReportOptions(const ReportOptions& options);

    void appendToListing(std::span<const ui::DropReport> reports);
    void followListingEdit();
    std::size_t listingLength() const;  // in UTF-16 units
    std::u16string listingText() const;
    void saveListing(const std::wstring& path) const;

    int scaled(int pixels) const;
    void paintBorderBand() const;

    HWND form_ = nullptr;
    HWND edtDragFilesHere = nullptr;
    HWND doc = nullptr;
    HWND Button1 = nullptr;
    HWND Button2 = nullptr;
    HWND Panel1 = nullptr;
    HWND Label1 = nullptr;
    HWND cbDiskLabel = nullptr;
    HWND cbDirList = nullptr;
    HWND cbNDOS = nullptr;

    // The listing's text as the window last saw it, and which of it stands for bytes: a
    // plain-text rich edit keeps no marks, so each user edit is found and applied here.
    std::u16string docText_;
    ui::ListingRuns docRuns_;
    std::unique_ptr<ListingFind> find_;  // told of each change of the listing

    HBRUSH background_ = nullptr;
    HFONT font_ = nullptr;
    UINT dpi_ = USER_DEFAULT_SCREEN_DPI;
    HWND lastFocus_ = nullptr;
    bool closedByUser_ = false;  // the program ends with the window still there (FormClose)

    // The drop being read, if any, and its progress shown once it has taken a while.
    std::unique_ptr<ui::DropReading> reading_;
    std::unique_ptr<ProgressDialog> progressDialog_;
    std::unique_ptr<TaskbarProgress> taskbar_;
};

}  // namespace quarrow::win32
