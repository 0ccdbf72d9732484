// Libraries opened at their first use: what resolves, and the one-line reason
// of what does not.
#include "dynlib/DynLib.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <iterator>
#include <string>

TEST(DynLib, ALibraryOpensOnceAndItsFunctionsAnswer)
{
    // decltype borrows just the type of the linked function; the pointers stay null until the open
    // fills them through the table below.
    decltype(&zlibVersion) version = nullptr;
    decltype(&crc32) crc = nullptr;
    const SDynLibFunction functions[] = {DynLib_Function("zlibVersion", version), DynLib_Function("crc32", crc)};
    SDynLib library{"libz.so.1", functions, std::size(functions)};
    std::string why;
    ASSERT_TRUE(DynLib_Open(library, &why)) << why;
    ASSERT_NE(version, nullptr);
    ASSERT_NE(crc, nullptr);
    // The library opened at run time must report the same version as the one this test is linked
    // with.
    EXPECT_STREQ(version(), zlibVersion());
    const Bytef bytes[] = {'a', 'b', 'c'};
    EXPECT_EQ(crc(0, bytes, 3), 0x352441C2u);
    // A second open answers from the first.
    version = nullptr;
    // The slot was set to null first: a second lookup of the functions would fill it again.
    EXPECT_TRUE(DynLib_Open(library, nullptr));
    EXPECT_EQ(version, nullptr);
}

TEST(DynLib, AMissingLibraryOrFunctionIsRefusedWithItsName)
{
    struct SCase
    {
        const char* FileName;
        const char* Function;
        std::string Why;
    };
    // The first row fails at the library, the second at a function of a library that does open.
    // There zlibVersion comes first and can be found, so its slot staying null shows that slots
    // are not filled one by one as names resolve.
    const SCase cases[] = {
        {"libTorvuNoSuchLibrary.so.1", "zlibVersion",
         "libTorvuNoSuchLibrary.so.1: cannot open shared object file: No such file or directory"},
        {"libz.so.1", "TorvuNoSuchFunction", "libz.so.1 has no function TorvuNoSuchFunction"},
    };
    for (const SCase& c : cases)
    {
        decltype(&zlibVersion) first = nullptr;
        decltype(&zlibVersion) second = nullptr;
        const SDynLibFunction functions[] = {DynLib_Function("zlibVersion", first),
                                             DynLib_Function(c.Function, second)};
        SDynLib library{c.FileName, functions, std::size(functions)};
        std::string why;
        EXPECT_FALSE(DynLib_Open(library, &why)) << c.FileName;
        EXPECT_EQ(why, c.Why);
        EXPECT_EQ(first, nullptr) << "no slot is filled by a failed open";
        EXPECT_EQ(second, nullptr);
        // The failure is remembered, with its reason.
        why.clear();
        EXPECT_FALSE(DynLib_Open(library, &why));
        EXPECT_EQ(why, c.Why);
    }
}
