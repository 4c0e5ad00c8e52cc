// trust_ca.exe CERT: adds a certificate (PEM or DER) to the CurrentUser "Root"
// store of the Wine prefix, so that WinINet trusts servers it issued.
// windows.h first: the other Windows headers build on its types.
// clang-format off
#include <windows.h>
#include <wincrypt.h>
// clang-format on

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

int fail(const char* what) {
  std::fprintf(stderr, "trust_ca: %s failed (error %lu)\n", what, GetLastError());
  return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: trust_ca CERT\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in && file.empty()) return fail("reading the certificate");

  std::vector<BYTE> der(file.begin(), file.end());
  if (file.find("-----BEGIN") != std::string::npos) {
    DWORD size = 0;
    if (!CryptStringToBinaryA(file.c_str(), static_cast<DWORD>(file.size()),
                              CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr))
      return fail("CryptStringToBinary");
    der.resize(size);
    if (!CryptStringToBinaryA(file.c_str(), static_cast<DWORD>(file.size()),
                              CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr, nullptr))
      return fail("CryptStringToBinary");
    der.resize(size);
  }

  HCERTSTORE store =
      CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
  if (!store) return fail("CertOpenStore");
  const BOOL added = CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(),
                                                      static_cast<DWORD>(der.size()),
                                                      CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
  CertCloseStore(store, 0);
  return added ? 0 : fail("CertAddEncodedCertificateToStore");
}
