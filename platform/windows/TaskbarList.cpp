/*
 * Shows progress on a window's taskbar button through the shell's ITaskbarList3. Progress calls
 * reach the shell only once AttachWindow has supplied a window and ButtonCreated has stored a
 * list; earlier ones are dropped, not queued. The announced handler therefore gives its owner the
 * moment to send the current state again.
 */
#include "platform/windows/TaskbarList.h"

#include <stdexcept>
#include <string>
#include <versionhelpers.h>

namespace dq::platform {

HRESULT CreateShellTaskbarList(ITaskbarList3 **list) {
  *list = nullptr;
  ITaskbarList3 *created = nullptr;
  HRESULT result = ::CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_ITaskbarList3, reinterpret_cast<void **>(&created));
  if (FAILED(result))
    return result;
  // HrInit must succeed before the object's other methods may be used. On failure the reference is
  // released here and *list stays null, so the caller has nothing to release.
  result = created->HrInit();
  if (FAILED(result)) {
    created->Release();
    return result;
  }
  *list = created;
  return S_OK;
}

bool SystemHasTaskbarList() {
  return ::IsWindows7OrGreater();
}

TTaskbarList::TTaskbarList(TTaskbarListFactory factory, bool systemHasList)
    : Factory(std::move(factory)), SystemHasList(systemHasList) {}

TTaskbarList::~TTaskbarList() {
  if (List != nullptr)
    List->Release();
}

void TTaskbarList::AttachWindow(HWND window) {
  Window = window;
}

UINT TTaskbarList::ButtonCreatedMessage() const {
  return SystemHasList ? TaskbarButtonCreatedMessage() : 0;
}

void TTaskbarList::ButtonCreated() {
  if (List == nullptr) {
    ITaskbarList3 *created = nullptr;
    const HRESULT result = Factory(&created);
    // A factory may report success and still leave null, so both are checked. List is set only
    // afterwards: a throw leaves it null and skips the handler.
    if (FAILED(result) || created == nullptr) {
      // The code is printed as a signed decimal: E_FAIL, 0x80004005, reads -2147467259.
      throw std::runtime_error("タスクバーを初期化できませんでした。エラー: " +
                               std::to_string(static_cast<std::int32_t>(result)));
    }
    List = created;
  }
  // Runs at every announcement, after List is set, so progress calls made inside the handler get
  // through.
  if (Announced)
    Announced();
}

void TTaskbarList::SetProgressValue(std::uint64_t completed, std::uint64_t total) {
  if (List != nullptr && Window != nullptr)
    static_cast<void>(List->SetProgressValue(Window, completed, total));
}

void TTaskbarList::SetProgressState(TTaskBarProgressState state) {
  if (List != nullptr && Window != nullptr)
    static_cast<void>(List->SetProgressState(Window, TaskbarProgressFlag(state)));
}

void TTaskbarList::SetAnnouncedHandler(std::function<void()> announced) {
  Announced = std::move(announced);
}

UINT TaskbarButtonCreatedMessage() {
  static const UINT message = ::RegisterWindowMessageW(L"TaskbarButtonCreated");
  return message;
}

TBPFLAG TaskbarProgressFlag(TTaskBarProgressState state) {
  switch (state) {
  case TTaskBarProgressState::None:
    return TBPF_NOPROGRESS;
  case TTaskBarProgressState::Normal:
    return TBPF_NORMAL;
  case TTaskBarProgressState::Error:
    return TBPF_ERROR;
  case TTaskBarProgressState::Paused:
    return TBPF_PAUSED;
  }
  // Reached only by a value outside the enumerators above.
  return TBPF_NOPROGRESS;
}

} // namespace dq::platform

namespace dq::platform {

std::unique_ptr<ITaskbarBackend> CreateTaskbarBackend() {
  return std::make_unique<TTaskbarList>();
}

} // namespace dq::platform
