#include "win/wsaa/dpapi_protector.h"

#include <windows.h>
// needs windows.h first
#include <dpapi.h>

#include "base/error.h"
#include "win/system_error.h"

namespace corvel::win {
namespace {

// A DATA_BLOB that CryptoAPI allocated, wiped and freed with its owner.
struct OwnedBlob {
  DATA_BLOB blob{0, nullptr};
  ~OwnedBlob() {
    if (blob.pbData) {
      SecureZeroMemory(blob.pbData, blob.cbData);
      LocalFree(blob.pbData);
    }
  }
  std::string bytes() const {
    return std::string(reinterpret_cast<const char*>(blob.pbData), blob.cbData);
  }
};

// Borrows the bytes without copying, so they must outlive the call. The const_cast is only there
// because DATA_BLOB has no const form.
DATA_BLOB view(std::string_view bytes) {
  return {static_cast<DWORD>(bytes.size()),
          reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()))};
}

}  // namespace

std::string DpapiProtector::protect(std::string_view clear) {
  DATA_BLOB in = view(clear);
  OwnedBlob out;
  // The null third argument means no extra entropy; unprotect passes the same, and the two must
  // stay equal or stored data will not open.
  if (!CryptProtectData(&in, L"Corvel", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                        &out.blob)) {
    throw Error(systemErrorText(GetLastError()));
  }
  return out.bytes();
}

std::optional<std::string> DpapiProtector::unprotect(std::string_view sealed) {
  DATA_BLOB in = view(sealed);
  OwnedBlob out;
  if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                          &out.blob)) {
    return std::nullopt;
  }
  return out.bytes();
}

}  // namespace corvel::win
