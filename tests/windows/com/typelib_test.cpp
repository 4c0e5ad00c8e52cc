// The type library embedded in Corvel.dll, dumped and compared field by field
// with a dump written from the published member tables.
// clang-format off
#include <windows.h>  // first: the other Windows headers need it
// clang-format on
#include <gtest/gtest.h>
#include <oleauto.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "typelib_dump.h"
#include "win_paths.h"

namespace {

std::vector<std::string> readLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  return lines;
}

class TypeLibrary : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(S_OK, LoadTypeLibEx(corvel::test::dllPath().c_str(), REGKIND_NONE, &lib_));
    dump_ = corvel::test::dumpTypeLibrary(lib_);
  }
  void TearDown() override {
    if (lib_) lib_->Release();
  }
  ITypeLib* lib_ = nullptr;
  std::vector<std::string> dump_;
};

TEST_F(TypeLibrary, MatchesTheExpectedDumpLineByLine) {
  // Kept beside the test for whoever has to read a failure.
  std::ofstream("typelib.actual") << [&] {
    std::string all;
    for (auto& l : dump_) all += l + "\n";
    return all;
  }();
  std::vector<std::string> expected = readLines(CORVEL_TEST_DATA_DIR "/com/typelib.expected");
  ASSERT_FALSE(expected.empty());
  size_t shown = 0;
  for (size_t i = 0; i < std::max(expected.size(), dump_.size()) && shown < 25; ++i) {
    std::string want = i < expected.size() ? expected[i] : "<end>";
    std::string got = i < dump_.size() ? dump_[i] : "<end>";
    if (want != got) {
      ADD_FAILURE() << "line " << i + 1 << "\n  expected: " << want << "\n  actual:   " << got;
      ++shown;
    }
  }
}

TEST_F(TypeLibrary, HoldsEightyTypeInfosAndTheFunctionsOfTheTables) {
  EXPECT_EQ(80u, lib_->GetTypeInfoCount());
  int gets = 0, puts = 0, methods = 0;
  for (const std::string& line : dump_) {
    if (line.rfind("func ", 0) != 0) continue;
    gets += line.find(" invoke=get ") != std::string::npos;
    puts += line.find(" invoke=put ") != std::string::npos;
    methods += line.find(" invoke=method ") != std::string::npos;
  }
  EXPECT_EQ(212, gets);
  EXPECT_EQ(74, puts);
  EXPECT_EQ(8, methods);
}

// What early-bound clients resolve: names without regard to case, and the
// dispatch view of every interface holds IDispatch's seven entries plus its own.
TEST_F(TypeLibrary, ResolvesNamesWithoutRegardToCase) {
  ITypeInfo* info = nullptr;
  const GUID iwslsp = {
      0x6B21D09C, 0xA313, 0x4597, {0x98, 0x7C, 0xA7, 0x10, 0x0A, 0x59, 0xF6, 0x7E}};
  ASSERT_EQ(S_OK, lib_->GetTypeInfoOfGuid(iwslsp, &info));
  struct Case {
    const wchar_t* name;
    MEMBERID id;
  } cases[] = {{L"login", 246},
               {L"LOGIN", 246},
               {L"modoproduccion", 247},
               {L"NuevaLiquidacion", 201},
               {L"consultarLiquidacionPorNroComprobante", 206},
               {L"depurar", 253}};
  for (const Case& c : cases) {
    MEMBERID id = 0;
    LPOLESTR name = const_cast<LPOLESTR>(c.name);
    EXPECT_EQ(S_OK, info->GetIDsOfNames(&name, 1, &id)) << c.name;
    EXPECT_EQ(c.id, id) << c.name;
  }
  info->Release();
}

}  // namespace
