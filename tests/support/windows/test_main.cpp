// The main of every test program built for Windows. ctest runs each program as one
// test under Wine, so a program whose tests were all filtered out or never linked
// would otherwise pass having checked nothing.

#include <cstdio>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int status = RUN_ALL_TESTS();
  if (testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
    std::fprintf(stderr, "%s ran no test\n", argv[0]);
    return 1;
  }
  return status;
}
