#pragma once

// What a screen reader reads of a window through MSAA: the accessible object
// handed out for its client area, whether the window makes it or the system
// does, from this process or another.

// The accessibility header needs the base header first.
// clang-format off
#include <windows.h>
#include <oleacc.h>
// clang-format on

#include <string>

namespace dq::test {

// The object for window's client area, or null; the caller releases it.
inline IAccessible *AccessibleOf(HWND window) {
  IAccessible *object = nullptr;
  if (FAILED(::AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT),
                                          __uuidof(IAccessible),
                                          reinterpret_cast<void **>(&object))))
    return nullptr;
  return object;
}

inline VARIANT Self() {
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  return self;
}

// The text one of object's getters hands back; empty when it hands back none.
inline std::wstring TextFrom(IAccessible *object,
                             HRESULT (STDMETHODCALLTYPE IAccessible::*getter)(VARIANT, BSTR *)) {
  BSTR text = nullptr;
  const HRESULT result = (object->*getter)(Self(), &text);
  std::wstring taken = SUCCEEDED(result) && text != nullptr ? std::wstring(text) : std::wstring();
  ::SysFreeString(text);
  return taken;
}

// The object's account of itself; Found is false when there is no object.
struct TAccessibleView {
  bool Found = false;
  std::wstring Name;
  LONG Role = 0;
  LONG State = 0;
  std::wstring Value;
  std::wstring Description;
  std::wstring DefaultAction;
};

inline TAccessibleView ReadAccessible(IAccessible *object) {
  TAccessibleView view;
  if (object == nullptr)
    return view;
  view.Found = true;
  view.Name = TextFrom(object, &IAccessible::get_accName);
  view.Value = TextFrom(object, &IAccessible::get_accValue);
  view.Description = TextFrom(object, &IAccessible::get_accDescription);
  view.DefaultAction = TextFrom(object, &IAccessible::get_accDefaultAction);
  VARIANT number{};
  if (SUCCEEDED(object->get_accRole(Self(), &number)) && number.vt == VT_I4)
    view.Role = number.lVal;
  number = VARIANT{};
  if (SUCCEEDED(object->get_accState(Self(), &number)) && number.vt == VT_I4)
    view.State = number.lVal;
  return view;
}

inline TAccessibleView ReadAccessible(HWND window) {
  IAccessible *object = AccessibleOf(window);
  const TAccessibleView view = ReadAccessible(object);
  if (object != nullptr)
    object->Release();
  return view;
}

} // namespace dq::test
