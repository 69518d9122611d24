#include "platform/windows/FileLikeness.h"

#include <aclapi.h>
#include <winioctl.h>

namespace dq::platform {
namespace {

// The attributes a user sets on a file and the file system keeps per file.
constexpr DWORD KeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Whether the DACL holds entries of its own, beyond those the folder passes
// on to every new file in it.
bool HasOwnEntries(PACL dacl) {
  ACL_SIZE_INFORMATION size{};
  if (!::GetAclInformation(dacl, &size, sizeof(size), AclSizeInformation))
    return true;
  for (DWORD i = 0; i < size.AceCount; ++i) {
    void *entry = nullptr;
    if (!::GetAce(dacl, i, &entry) ||
        (static_cast<const ACE_HEADER *>(entry)->AceFlags & INHERITED_ACE) == 0)
      return true;
  }
  return false;
}

bool SetCompression(HANDLE file, bool compressed) {
  USHORT format = compressed ? COMPRESSION_FORMAT_DEFAULT : COMPRESSION_FORMAT_NONE;
  DWORD returned = 0;
  return ::DeviceIoControl(file, FSCTL_SET_COMPRESSION, &format, sizeof(format), nullptr, 0,
                           &returned, nullptr) != 0;
}

} // namespace

TFileLikeness::~TFileLikeness() {
  if (Security != nullptr)
    ::LocalFree(Security);
}

bool ReadLikeness(HANDLE old, TFileLikeness &likeness) {
  FILE_BASIC_INFO basic{};
  if (!::GetFileInformationByHandleEx(old, FileBasicInfo, &basic, sizeof(basic)))
    return false;
  likeness.Attributes = basic.FileAttributes;
  likeness.Created = basic.CreationTime;

  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR security = nullptr;
  const DWORD result = ::GetSecurityInfo(old, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                         nullptr, &dacl, nullptr, &security);
  if (result == ERROR_NOT_SUPPORTED)
    return true; // a file system without security (FAT, exFAT)
  if (result != ERROR_SUCCESS)
    return false;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  const bool isProtected = ::GetSecurityDescriptorControl(security, &control, &revision) != 0 &&
                           (control & SE_DACL_PROTECTED) != 0;
  // No DACL (anyone may do anything) is left to the folder's, which gives no
  // more; so is one that holds only what the folder passes on.
  if (dacl == nullptr || (!isProtected && !HasOwnEntries(dacl))) {
    ::LocalFree(security);
    return true;
  }
  likeness.Security = security;
  likeness.Dacl = dacl;
  likeness.DaclProtected = isProtected;
  return true;
}

DWORD AccessForLikeness(const TFileLikeness &likeness) {
  // Reading and writing for the compression control; WRITE_DAC only when
  // there is a DACL to give, as some shares refuse it.
  return GENERIC_READ | GENERIC_WRITE | (likeness.Security != nullptr ? WRITE_DAC : 0);
}

bool TakeOverLikeness(HANDLE replacement, const TFileLikeness &likeness) {
  FILE_BASIC_INFO made{};
  if (!::GetFileInformationByHandleEx(replacement, FileBasicInfo, &made, sizeof(made)))
    return false;
  const DWORD differs = made.FileAttributes ^ likeness.Attributes;
  if ((differs & FILE_ATTRIBUTE_ENCRYPTED) != 0)
    return false;
  if ((differs & FILE_ATTRIBUTE_COMPRESSED) != 0 &&
      !SetCompression(replacement, (likeness.Attributes & FILE_ATTRIBUTE_COMPRESSED) != 0))
    return false;

  FILE_BASIC_INFO wanted{}; // the times left 0 stay as they are
  wanted.CreationTime = likeness.Created;
  wanted.FileAttributes = (likeness.Attributes & KeptAttributes) | FILE_ATTRIBUTE_ARCHIVE;
  if (!::SetFileInformationByHandle(replacement, FileBasicInfo, &wanted, sizeof(wanted)))
    return false;

  if (likeness.Security == nullptr)
    return true;
  const SECURITY_INFORMATION what =
      DACL_SECURITY_INFORMATION | (likeness.DaclProtected ? PROTECTED_DACL_SECURITY_INFORMATION
                                                          : UNPROTECTED_DACL_SECURITY_INFORMATION);
  return ::SetSecurityInfo(replacement, SE_FILE_OBJECT, what, nullptr, nullptr, likeness.Dacl,
                           nullptr) == ERROR_SUCCESS;
}

} // namespace dq::platform
