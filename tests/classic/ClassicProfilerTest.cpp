/*
 * Checks that profiler scopes keep no record: opening one resets its index to -1 and its record to
 * null, and keeps only the category.
 */
#include "ClassicProfiler.h"

#include <gtest/gtest.h>

TEST(ClassicProfiler, ScopesRecordNothing)
{
    CClassicProfilerScope scope;
    // Deliberately wrong starting values, so the checks pass only if BeginScope overwrites all
    // three fields.
    scope.ScopeIndex = 12;
    scope.ScopeRecord = reinterpret_cast<CClassicProfilerRecord*>(&scope);
    scope.ScopeCategory = 9;

    ClassicProfiler_BeginScope("Xml::Parse", 1, scope);
    EXPECT_EQ(scope.ScopeIndex, -1);
    EXPECT_EQ(scope.ScopeRecord, nullptr);
    EXPECT_EQ(scope.ScopeCategory, 1u);

    ClassicProfiler_Marker("FileZip::Import", 3, nullptr);
    ClassicProfiler_EndScope(scope);
    ClassicProfiler_EndScope(scope); // a second end is harmless
    EXPECT_EQ(scope.ScopeIndex, -1);
    EXPECT_EQ(scope.ScopeRecord, nullptr);
    EXPECT_EQ(scope.ScopeCategory, 1u);
}

TEST(ClassicProfiler, NamedScopeObjectOpensAndCloses)
{
    for (int i = 0; i < 3; ++i)
    {
        CClassicProfilerScope scope("CPlugModelTools::MeshTriangulate");
        // The constructor taking just a name leaves the category at ClassicProfiler_CategoryNone.
        EXPECT_EQ(scope.ScopeIndex, -1);
        EXPECT_EQ(scope.ScopeRecord, nullptr);
        EXPECT_EQ(scope.ScopeCategory, ClassicProfiler_CategoryNone);
    }
}
