// Helpers of the entry-object tests: a private copy of Corvel.dll in a
// scratch folder (its ticket cache and debug files land there), entry objects
// made by its factory, BSTR and error-information reading, the stand-in.
#pragma once

// clang-format off
#include <windows.h>  // first: the other Windows headers need it
// clang-format on
#include <gtest/gtest.h>
#include <oleauto.h>

#include <string>

#include "com/com_ptr.h"
#include "com/corvel_tlb.h"
#include "support/standin.h"

namespace entrytest {

using corvel::com::ComPtr;
using corvel::com::Iwslsp;

// The folder of the DLL copy, ending in a backslash.
const std::wstring& dllFolder();

// A new entry object made by the copy's class factory.
ComPtr<Iwslsp> newEntry();

// The text of a BSTR, which is freed.
std::wstring take(BSTR b);
// UTF-8 and UTF-16 of the tests' texts.
std::wstring wide(const std::string& utf8);
std::string narrow(const std::wstring& text);

// A text property of the entry object.
std::wstring text(Iwslsp* entry, HRESULT (STDMETHODCALLTYPE Iwslsp::*get)(BSTR*));

// The thread's error information, taken by the check.
struct Failure {
  std::wstring source, description;
};
Failure takeFailure();

// Files in the DLL's folder.
bool exists(const std::wstring& name);
std::string readFile(const std::wstring& name);
void removeFile(const std::wstring& name);

// A login with the harness's homologation certificate and key (or the names given).
bool login(Iwslsp* entry, const std::string& cert = "", const std::string& key = "");

// Forgets the stand-in's state and the DLL's ticket cache, so the next login
// asks WSAA.
void freshStart();

// Every WSLSP request the stand-in recorded since the last reset.
std::vector<standin::Recorded> wslspRequests();

// The text between <name> and </name> in `xml` ("" when absent).
std::string element(const std::string& xml, const std::string& name);

// A fixture reply of the WSLSP stand-in, scripted so that the server answers
// it to the next WSLSP request whatever that request holds.
void scriptFixtureReply(const std::string& operation, const std::string& fixtureCase = "default");

}  // namespace entrytest
