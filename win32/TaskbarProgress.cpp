/*
 * Shows the window's progress on its taskbar button through ITaskbarList3. If creation or HrInit
 * fails, taskbar_ stays empty and every method does nothing.
 */
#include "TaskbarProgress.h"

namespace quarrow::win32 {

TaskbarProgress::TaskbarProgress(HWND window) : window_(window) {
    ITaskbarList3* taskbar = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                   reinterpret_cast<void**>(&taskbar)))) {
        taskbar_.reset(taskbar);
        // The list is released through the Release deleter if HrInit fails, leaving taskbar_
        // empty.
        if (FAILED(taskbar_->HrInit())) {
            taskbar_.reset();
        }
    }
}

TaskbarProgress::~TaskbarProgress() {
    if (taskbar_) {
        taskbar_->SetProgressState(window_, TBPF_NOPROGRESS);
    }
}

void TaskbarProgress::busy() {
    if (taskbar_) {
        taskbar_->SetProgressState(window_, TBPF_INDETERMINATE);
    }
}

void TaskbarProgress::show(std::size_t done, std::size_t total) {
    // A zero total is skipped, so the button keeps its last state, such as the marquee set by
    // busy.
    if (taskbar_ && total > 0) {
        taskbar_->SetProgressState(window_, TBPF_NORMAL);
        taskbar_->SetProgressValue(window_, done, total);
    }
}

}  // namespace quarrow::win32
