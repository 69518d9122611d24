// The control header needs the base header first.
// clang-format off
#include "forms/win32/components/Accessible.h"
#include <commctrl.h>
#include <oleacc.h>
// clang-format on

#include "platform/windows/LibrarySearch.h"

#include <map>
#include <utility>

namespace dq {

namespace {

// The interface's id is taken with __uuidof throughout: where oleacc's import
// library is linked too (the tests link it), its IID_IAccessible symbol would
// be chosen, and that is no GUID.

// The two functions of the system's accessibility library the program needs.
// The library is not one of the system's known DLLs, so it is loaded only
// from the system folder, and only once something asks for it.
struct TOleAcc {
  decltype(&::CreateStdAccessibleObject) CreateStdAccessibleObject = nullptr;
  decltype(&::LresultFromObject) LresultFromObject = nullptr;
};

const TOleAcc &OleAcc() {
  static const TOleAcc functions{
      platform::SystemFunction<decltype(&::CreateStdAccessibleObject)>("oleacc.dll",
                                                                       "CreateStdAccessibleObject"),
      platform::SystemFunction<decltype(&::LresultFromObject)>("oleacc.dll", "LresultFromObject")};
  return functions;
}

bool IsSelf(const VARIANT &child) {
  return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

HRESULT Text(const std::wstring &text, BSTR *result) {
  if (result == nullptr)
    return E_POINTER;
  *result = ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *result != nullptr ? S_OK : E_OUTOFMEMORY;
}

// COM interfaces have no virtual destructor; this object deletes itself.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
// The system's standard object for a control, with what TAccessibleInfo
// corrects. Screen readers may hold it after the control is gone; from then
// on (Detach) it is the standard object alone, which answers for a window
// that no longer exists as the system does.
class TAnnotatedObject final : public IAccessible, public IOleWindow {
public:
  TAnnotatedObject(HWND control, IAccessible *standard, const TAccessibleInfo *info)
      : Control(control), Standard(standard), Info(info) {}

  void Detach() { Info = nullptr; }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void **object) override {
    if (object == nullptr)
      return E_POINTER;
    if (id == IID_IUnknown || id == IID_IDispatch || id == __uuidof(IAccessible))
      *object = static_cast<IAccessible *>(this);
    else if (id == IID_IOleWindow)
      *object = static_cast<IOleWindow *>(this);
    else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++References; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --References;
    if (left == 0)
      delete this;
    return left;
  }

  // IDispatch: screen readers call the methods directly; nothing is told
  // by name.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT *count) override {
    if (count == nullptr)
      return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo **info) override {
    if (info != nullptr)
      *info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *,
                                   UINT *) override {
    return E_NOTIMPL;
  }

  // IAccessible: what the info sets, for the control itself; the rest, and
  // every child part, as the system tells it.
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR *name) override {
    if (Info != nullptr && IsSelf(child) && !Info->Name.empty())
      return Text(Info->Name, name);
    return Standard->get_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR *value) override {
    if (Info != nullptr && IsSelf(child) && Info->Value)
      return Text(Info->Value(), value);
    return Standard->get_accValue(child, value);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR *description) override {
    if (Info != nullptr && IsSelf(child) && !Info->Description.empty())
      return Text(Info->Description, description);
    return Standard->get_accDescription(child, description);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT *role) override {
    if (Info != nullptr && IsSelf(child) && Info->Role != 0) {
      if (role == nullptr)
        return E_POINTER;
      role->vt = VT_I4;
      role->lVal = Info->Role;
      return S_OK;
    }
    return Standard->get_accRole(child, role);
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT *state) override {
    const HRESULT result = Standard->get_accState(child, state);
    if (SUCCEEDED(result) && Info != nullptr && IsSelf(child) && state->vt == VT_I4)
      state->lVal |= Info->AddedState;
    return result;
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR *action) override {
    if (Info != nullptr && IsSelf(child) && !Info->DefaultAction.empty())
      return Text(Info->DefaultAction, action);
    return Standard->get_accDefaultAction(child, action);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    if (Info != nullptr && IsSelf(child) && Info->DoDefaultAction) {
      Info->DoDefaultAction();
      return S_OK;
    }
    return Standard->accDoDefaultAction(child);
  }

  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch **parent) override {
    return Standard->get_accParent(parent);
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG *count) override {
    return Standard->get_accChildCount(count);
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch **object) override {
    return Standard->get_accChild(child, object);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR *help) override {
    return Standard->get_accHelp(child, help);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR *file, VARIANT child, LONG *topic) override {
    return Standard->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR *shortcut) override {
    return Standard->get_accKeyboardShortcut(child, shortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT *child) override {
    return Standard->get_accFocus(child);
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT *children) override {
    return Standard->get_accSelection(children);
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG how, VARIANT child) override {
    return Standard->accSelect(how, child);
  }
  HRESULT STDMETHODCALLTYPE accLocation(LONG *left, LONG *top, LONG *width, LONG *height,
                                        VARIANT child) override {
    return Standard->accLocation(left, top, width, height, child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT *end) override {
    return Standard->accNavigate(direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT *child) override {
    return Standard->accHitTest(x, y, child);
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

  // IOleWindow: which window the object stands for.
  HRESULT STDMETHODCALLTYPE GetWindow(HWND *window) override {
    if (window == nullptr)
      return E_POINTER;
    *window = Control;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

private:
  ~TAnnotatedObject() { Standard->Release(); }

  ULONG References = 1;
  HWND Control;
  IAccessible *Standard;
  const TAccessibleInfo *Info;
};
#pragma GCC diagnostic pop

// One annotated control: what corrects its account, and the object handed
// out for it (made at the first request, the same one every time after).
struct TAnnotation {
  TAccessibleInfo Info;
  TAnnotatedObject *Object = nullptr;
  WNDPROC Previous = nullptr; // the control's window procedure before ours

  // The answer to WM_GETOBJECT for the client area; 0 leaves it to the system.
  LRESULT Answer(HWND control, WPARAM flags) {
    const TOleAcc &oleAcc = OleAcc();
    if (oleAcc.CreateStdAccessibleObject == nullptr || oleAcc.LresultFromObject == nullptr)
      return 0;
    if (Object == nullptr) {
      void *standard = nullptr;
      if (FAILED(oleAcc.CreateStdAccessibleObject(control, OBJID_CLIENT, __uuidof(IAccessible),
                                                  &standard)) ||
          standard == nullptr)
        return 0;
      Object = new TAnnotatedObject(control, static_cast<IAccessible *>(standard), &Info);
    }
    const LRESULT result =
        oleAcc.LresultFromObject(__uuidof(IAccessible), flags, static_cast<IAccessible *>(Object));
    return result > 0 ? result : 0;
  }

  // The control is going: screen readers still holding the object keep
  // the standard part, and ones in other processes are cut off.
  ~TAnnotation() {
    if (Object == nullptr)
      return;
    Object->Detach();
    ::CoDisconnectObject(static_cast<IAccessible *>(Object), 0);
    Object->Release();
  }
};

// The annotated controls, all on the user-interface thread.
std::map<HWND, TAnnotation *> &Annotations() {
  static std::map<HWND, TAnnotation *> annotations;
  return annotations;
}

TAnnotation *AnnotationOf(HWND control) {
  const auto found = Annotations().find(control);
  return found != Annotations().end() ? found->second : nullptr;
}

// Put in front of the control's own window procedure. Not the common
// controls' subclass chain: that looks its data up as a window property on
// every message, which Wine answers from its server, and the memory bar
// takes several messages a tick (under Wine that chain made an idle gauge
// cost half as much CPU again).
LRESULT CALLBACK AnnotatedProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  TAnnotation *annotation = AnnotationOf(control);
  if (annotation == nullptr)
    return ::DefWindowProcW(control, message, wParam, lParam);
  const WNDPROC previous = annotation->Previous;
  switch (message) {
  case WM_GETOBJECT:
    // The object id travels as 32 bits.
    if (static_cast<DWORD>(lParam) == static_cast<DWORD>(OBJID_CLIENT)) {
      if (const LRESULT answer = annotation->Answer(control, wParam))
        return answer;
    }
    break;
  case WM_NCDESTROY:
    // The last message: the control's own procedure is put back first.
    ::SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    Annotations().erase(control);
    delete annotation;
    break;
  default:
    break;
  }
  return ::CallWindowProcW(previous, control, message, wParam, lParam);
}

} // namespace

void AnnotateAccessible(HWND control, TAccessibleInfo info) {
  if (TAnnotation *annotation = AnnotationOf(control)) {
    annotation->Info = std::move(info);
    return;
  }
  auto *annotation = new TAnnotation{std::move(info)};
  Annotations()[control] = annotation;
  annotation->Previous = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AnnotatedProc)));
  if (annotation->Previous == nullptr) {
    Annotations().erase(control);
    delete annotation;
  }
}

void SetAccessibleDescription(HWND control, const std::wstring &description) {
  TAnnotation *annotation = AnnotationOf(control);
  if (annotation == nullptr || annotation->Info.Description == description)
    return;
  annotation->Info.Description = description;
  ::NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, control, OBJID_CLIENT, CHILDID_SELF);
}

} // namespace dq
