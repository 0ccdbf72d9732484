// The path text rules: splitting, joining, components, tests and normalisation.

#include "SystemPath.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// The string comes back by value, so in calls such as W(x).GetView() the temporary and its view
// last only until the end of the full statement. Keep the string in a variable when a view is
// needed for longer.
CFastStringInt W(const std::string& text)
{
    CFastStringInt out;
    out.SetUtf8(text.c_str(), u32(text.size()));
    return out;
}

// Keeps zero and control units, which SetUtf8 would drop.
CFastStringInt Raw(const std::string& text)
{
    CFastStringInt out;
    // The unsigned type keeps bytes from 0x80 up from being sign-extended when they widen to u16.
    // Each byte becomes one unit with no UTF-8 decoding, so an accented letter written as two
    // bytes gives two units here and one in W.
    for (unsigned char c : text)
    {
        const u16 unit = c;
        out.Append(&unit, 1);
    }
    return out;
}

// Turns a result back into UTF-8 for comparison. The length is passed along, so a zero unit inside
// the text shows up as a difference instead of ending the string early.
std::string S(const CFastStringInt& text)
{
    CFastString out;
    text.GetUtf8(out);
    return std::string(out.GetText(), out.GetLength());
}

} // namespace

TEST(SystemPath, SplitGivesDriveFolderNameExtensionAndKind)
{
    struct Case
    {
        const char* path;
        const char* drive;
        const char* folder;
        const char* name;
        const char* extension;
        const char* kind;
    };
    // The extension starts at the first dot after the last separator, which is why "dir.old\\file"
    // has none. The kind is the part just before a closing ".Hvk" in any case, "Hvk" itself when
    // nothing stands before it, and empty for other extensions. Joining drive, folder, name and
    // extension gives the input back with "/" turned into "\\", as "C:/x/a.b" shows.
    const Case cases[] = {
        {"C:\\x\\y\\a.Mesh.Hvk", "C:", "\\x\\y\\", "a", ".Mesh.Hvk", "Mesh"},
        {"a.Hvk", "", "", "a", ".Hvk", "Hvk"},
        {"a.b.Item.HVK", "", "", "a", ".b.Item.HVK", "Item"},
        {"a.txt", "", "", "a", ".txt", ""},
        {"dir.old\\file", "", "dir.old\\", "file", "", ""},
        {"x:y", "x:", "", "y", "", ""},
        {"x:y:z", "x:", "y:", "z", "", ""},
        {"C:/x/a.b", "C:", "\\x\\", "a", ".b", ""},
        {"folder\\", "", "folder\\", "", "", ""},
        {"", "", "", "", "", ""},
    };
    for (const Case& c : cases)
    {
        CFastStringInt drive, folder, name, extension, kind;
        // The path made by W is destroyed at the end of this statement, so the five outputs are
        // compared after the text they were cut from is gone.
        SystemPath_Split(W(c.path).GetView(), &drive, &folder, &name, &extension, &kind);
        EXPECT_EQ(S(drive), c.drive) << c.path;
        EXPECT_EQ(S(folder), c.folder) << c.path;
        EXPECT_EQ(S(name), c.name) << c.path;
        EXPECT_EQ(S(extension), c.extension) << c.path;
        EXPECT_EQ(S(kind), c.kind) << c.path;
    }
}

TEST(SystemPath, PartsOfAPathMayReplaceThePath)
{
    CFastStringInt path = W("C:\\x\\y\\a.Mesh.Hvk");
    // The view points into the very string that receives the result. An implementation that
    // cleared or overwrote its output before it had finished reading the input would fail this and
    // the next two calls.
    SystemPath_GetFolder(path.GetView(), path);
    EXPECT_EQ(S(path), "C:\\x\\y\\");

    path = W("C:\\x\\a.Mesh.Hvk");
    SystemPath_RemoveExtension(path.GetView(), path);
    EXPECT_EQ(S(path), "C:\\x\\a");

    path = W("C:\\x\\a.Mesh.Hvk");
    SystemPath_GetFileNameWithExt(path.GetView(), path);
    EXPECT_EQ(S(path), "a.Mesh.Hvk");

    CFastStringInt out;
    SystemPath_GetDrive(W("C:\\x").GetView(), out);
    EXPECT_EQ(S(out), "C:");
    SystemPath_GetFileName(W("C:\\x\\a.Mesh.Hvk").GetView(), out);
    EXPECT_EQ(S(out), "a");
}

TEST(SystemPath, RemovingExtensions)
{
    struct Case
    {
        const char* path;
        const char* extensions; // null: every extension
        const char* expected;
    };
    // Null and the empty string ask for opposite things: null strips everything after the first
    // dot of the name, while "" strips nothing. Dots in folder names never count, so
    // "x.y\\a.Mesh.Hvk" keeps its "x.y". Matching ignores case.
    const Case cases[] = {
        {"a.b.c", "", "a.b.c"},
        {"x\\a.Mesh.Hvk", ".Mesh.Hvk", "x\\a"},
        {"x\\a.Item.Hvk", ".Mesh.Hvk", "x\\a.Item"}, // stops at the first part that does not match
        {"x\\a.mesh.HVK", ".Mesh.Hvk", "x\\a"},
        {"x.y\\a.Mesh.Hvk", nullptr, "x.y\\a"},
        {".Hvk", ".Hvk", ".Hvk"}, // the suffix must be shorter than the path
    };
    for (const Case& c : cases)
    {
        CFastStringInt out;
        SystemPath_RemoveExtensions(W(c.path).GetView(), out, c.extensions);
        EXPECT_EQ(S(out), c.expected) << c.path;
    }

    CFastStringInt out;
    // Only the last dot part goes, and only when it belongs to the file name. The dot in "dir.old"
    // lies before the last separator, so the second path comes back unchanged.
    SystemPath_RemoveLastExtension(W("a.b.c").GetView(), out);
    EXPECT_EQ(S(out), "a.b");
    SystemPath_RemoveLastExtension(W("dir.old\\file").GetView(), out);
    EXPECT_EQ(S(out), "dir.old\\file");
}

TEST(SystemPath, JoiningFoldersAndExtensions)
{
    struct Case
    {
        const char* path;
        const char* folder;
        const char* expected;
    };
    // The result ends with one backslash whether or not the added folder brought its own. An empty
    // folder still gets the path closed, so "a" becomes "a\\".
    const Case cases[] = {
        {"a\\", "b", "a\\b\\"},
        {"a\\", "b\\", "a\\b\\"},
        {"a", "", "a\\"},
        {"", "x\\y\\", "x\\y\\"},
    };
    for (const Case& c : cases)
    {
        CFastStringInt path = W(c.path);
        SystemPath_AppendFolder(path, W(c.folder).GetView());
        EXPECT_EQ(S(path), c.expected) << c.path << " + " << c.folder;
    }

    // The appended view looks into the string that is growing. If growth moves the text, the view
    // would point at the old place, so the function has to cope with its own buffer as input.
    CFastStringInt self = W("a\\");
    SystemPath_AppendFolder(self, self.GetView());
    EXPECT_EQ(S(self), "a\\a\\");

    // ".txt" does not end with ".txt" (the suffix must be shorter), so it grows.
    CFastStringInt name = W(".txt");
    SystemPath_AppendExtensionIfMissing(name, ".txt");
    EXPECT_EQ(S(name), ".txt.txt");
    // The suffix test ignores case, so ".TXT" counts as present and the name keeps its own
    // spelling.
    name = W("a.TXT");
    SystemPath_AppendExtensionIfMissing(name, ".txt");
    EXPECT_EQ(S(name), "a.TXT");
}

TEST(SystemPath, NextComponentWalksAPath)
{
    struct Case
    {
        const char* path;
        std::vector<std::string> components; // the last one is answered false
    };
    // Each component keeps its closing separator, and a doubled separator inside the path counts
    // as one. Two leading backslashes stay joined to the server name, while a single one is a
    // component of its own. A path that ends in a separator yields one last, empty component.
    const Case cases[] = {
        {"C:\\a\\\\b\\f.txt", {"C:\\", "a\\", "b\\", "f.txt"}},
        {"\\\\server\\share\\x", {"\\\\server\\", "share\\", "x"}},
        {"\\a\\", {"\\", "a\\", ""}},
        {"name", {"name"}},
    };
    for (const Case& c : cases)
    {
        const CFastStringInt path = W(c.path);
        CFastStringInt component;
        // The position is the only state between calls: it starts at zero and the function moves
        // it on. It belongs to one path, so it is declared anew for each case.
        u32 position = 0;
        for (size_t i = 0; i < c.components.size(); i++)
        {
            const bool more = SystemPath_NextComponent(path.GetView(), component, position);
            // The answer says whether more follows, not whether a component was given. For "name"
            // the first call fills the component and already returns false, so a caller's loop
            // must still use the component after a false answer.
            EXPECT_EQ(more, i + 1 < c.components.size()) << c.path << " #" << i;
            EXPECT_EQ(S(component), c.components[i]) << c.path << " #" << i;
        }
    }
}

TEST(SystemPath, PopFirstComponentAndGetParentFolder)
{
    struct PopCase
    {
        const char* path;
        const char* first;
        const char* rest;
    };
    // Without a separator nothing is popped and the path stays whole. For the doubled separator
    // the popped part carries both backslashes while the rest still begins with the second, so the
    // two parts do not always add up to the input length.
    const PopCase pops[] = {
        {"a\\b\\c", "a\\", "b\\c"},
        {"\\a", "\\", "a"},
        {"\\\\srv\\x", "\\\\srv\\", "x"},
        {"a\\\\b", "a\\\\", "\\b"},
        {"abc", "", "abc"},
    };
    for (const PopCase& c : pops)
    {
        CFastStringInt path = W(c.path);
        CFastStringInt first;
        // The expected return value is read from the table: a non-empty first component means
        // true, an empty one means false.
        EXPECT_EQ(SystemPath_PopFirstComponent(path, first), *c.first != 0) << c.path;
        EXPECT_EQ(S(first), c.first) << c.path;
        EXPECT_EQ(S(path), c.rest) << c.path;
    }

    struct ParentCase
    {
        const char* path;
        const char* parent;
        const char* last;
    };
    // A trailing separator belongs to the last component and does not create an empty one, so
    // "a\\b\\c\\" splits into "a\\b\\" and "c\\". A path without a parent moves whole into the
    // last part and leaves the parent empty, which holds for "C:\\" too. In every row parent plus
    // last gives the input.
    const ParentCase parents[] = {
        {"a\\b\\c\\", "a\\b\\", "c\\"},
        {"a\\b\\c", "a\\b\\", "c"},
        {"abc", "", "abc"},
        {"\\\\", "", "\\\\"},
        {"", "", ""},
        {"C:\\", "", "C:\\"},
    };
    for (const ParentCase& c : parents)
    {
        CFastStringInt path = W(c.path);
        CFastStringInt last;
        SystemPath_GetParentFolder(path, last);
        EXPECT_EQ(S(path), c.parent) << c.path;
        EXPECT_EQ(S(last), c.last) << c.path;
    }

    // The tail mixes both kinds of separator, and the whole run has to go, not just the final
    // character.
    CFastStringInt trimmed = W("a\\b/\\/");
    SystemPath_TrimTrailingSeparators(trimmed);
    EXPECT_EQ(S(trimmed), "a\\b");
}

TEST(SystemPath, RelativePathBelowABase)
{
    struct Case
    {
        const char* path;
        const char* base;
        bool matches;
        const char* relative;
    };
    // Case is ignored and a separator in front of the drive does not count, on either side. What
    // remains is normalised, so "Sub\\\\y" becomes "Sub\\y". "C:\\B" is only the beginning of the
    // base's text, not a path below it, and an empty base matches nothing but an empty path.
    const Case cases[] = {
        {"\\C:\\Base\\Sub\\x.txt", "c:\\base\\", true, "Sub\\x.txt"},
        {"C:\\Base\\Sub\\\\y", "\\C:\\Base\\", true, "Sub\\y"},
        {"C:\\Other\\x", "C:\\Base\\", false, ""},
        {"C:\\B", "C:\\Base\\", false, ""},
        {"", "", true, ""},
        {"C:\\x", "", false, ""},
    };
    for (const Case& c : cases)
    {
        // The output starts with old text so that a failed match is seen to clear it instead of
        // leaving the previous result behind.
        CFastStringInt out = W("stale");
        EXPECT_EQ(SystemPath_GetRelativePath(W(c.path).GetView(), W(c.base).GetView(), out), c.matches) << c.path;
        EXPECT_EQ(S(out), c.relative) << c.path;
    }
}

TEST(SystemPath, TextTests)
{
    EXPECT_FALSE(SystemPath_EndsWith(W(".exe").GetView(), ".exe"));
    EXPECT_TRUE(SystemPath_EndsWith(W("a.EXE").GetView(), ".exe"));
    EXPECT_FALSE(SystemPath_EndsWith(W("x\xc3\xa9").GetView(), "\xe9")); // non-ASCII never matches

    // A pack is told by the ending ".pack.hvk" in any case. The bare name ".pack.hvk" still
    // passes, which fits the rule that a suffix must be shorter than the text, and
    // "x.pack.hvk.hvk" ends in a second ".hvk" that hides the first.
    for (const char* name : {"a.Mesh.HVK", "a.hvk", "x.pack.hvk.hvk", ".pack.hvk"})
        EXPECT_TRUE(SystemPath_IsHvkFile(W(name).GetView())) << name;
    for (const char* name : {"a.pack.hvk", "a.Pack.Hvk", ".hvk", "hvk", "a.hvk.txt"})
        EXPECT_FALSE(SystemPath_IsHvkFile(W(name).GetView())) << name;

    // The empty path counts as a folder but a lone backslash does not. A forward slash anywhere
    // refuses the path, so it has to be normalised before this test.
    for (const char* path : {"", "a\\", "C:\\x\\"})
        EXPECT_TRUE(SystemPath_IsFolderPath(W(path).GetView())) << path;
    for (const char* path : {"\\", "a", "a/b\\", "C:\\x"})
        EXPECT_FALSE(SystemPath_IsFolderPath(W(path).GetView())) << path;

    // This test looks only for forbidden characters, so the empty name passes.
    // SystemPath_IsSafeName refuses the empty name; the two are not interchangeable.
    EXPECT_TRUE(SystemPath_IsValidFileName(W("").GetView()));
    EXPECT_TRUE(SystemPath_IsValidFileName(W("a b.txt").GetView()));
    for (const char* name : {"a\"", "a*", "a/b", "C:", "<", ">", "?", "a\\b", "|"})
        EXPECT_FALSE(SystemPath_IsValidFileName(W(name).GetView())) << name;

    EXPECT_TRUE(SystemPath_StartsWithSeparator(W("/a").GetView()));
    EXPECT_TRUE(SystemPath_StartsWithSeparator(W("\\a").GetView()));
    EXPECT_FALSE(SystemPath_StartsWithSeparator(W("a\\").GetView()));
    // The one or two leading dots must be followed directly by a separator of either kind. Bare
    // "." and ".." therefore fail, as do names that merely begin with dots.
    for (const char* path : {"./", ".\\a", "../", "..\\a"})
        EXPECT_TRUE(SystemPath_StartsWithDotPrefix(W(path).GetView())) << path;
    for (const char* path : {".", "..", "..a", ".a\\", "a\\..\\"})
        EXPECT_FALSE(SystemPath_StartsWithDotPrefix(W(path).GetView())) << path;
}

TEST(SystemPath, SafeNamesRefuseWhatCouldLeaveTheFolder)
{
    // Only the exact names "." and ".." are refused for their dots; "..." and "..a" are ordinary
    // names. Any separator or colon refuses the name, wherever it stands.
    for (const char* name : {"a.txt", "...", "..a", ".hidden", "a b", "\xc3\xa9t\xc3\xa9"})
        EXPECT_TRUE(SystemPath_IsSafeName(W(name).GetView())) << name;
    for (const char* name : {"", ".", "..", "a\\b", "..\\x", "a/b", "C:x", ":temp:", "\\"})
        EXPECT_FALSE(SystemPath_IsSafeName(W(name).GetView())) << name;
    // A zero unit would cut the name at the operating system.
    EXPECT_FALSE(SystemPath_IsSafeName(Raw(std::string("a\0b", 3)).GetView()));
}

TEST(SystemPath, ComparePrefixTellsWhichIsThePrefix)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool equal;
        u32 aIsPrefix;
        u32 bIsPrefix;
    };
    // Equal texts set both flags, since each is a prefix of the other. An empty text is not taken
    // as a prefix of "a", although it is equal to another empty text.
    const Case cases[] = {
        {"C:\\X", "c:\\x\\y", true, 1, 0},
        {"c:\\x\\y", "C:\\X", true, 0, 1},
        {"abc", "ABC", true, 1, 1},
        {"", "", true, 1, 1},
        {"", "a", false, 0, 0},
        {"ab", "ac", false, 0, 0},
    };
    for (const Case& c : cases)
    {
        // Nine is neither possible answer, so a flag that the function leaves unwritten on a
        // mismatch is caught.
        u32 aIsPrefix = 9;
        u32 bIsPrefix = 9;
        EXPECT_EQ(SystemPath_ComparePrefix(W(c.a).GetView(), W(c.b).GetView(), &aIsPrefix, &bIsPrefix), c.equal)
            << c.a << " / " << c.b;
        EXPECT_EQ(aIsPrefix, c.aIsPrefix) << c.a << " / " << c.b;
        EXPECT_EQ(bIsPrefix, c.bIsPrefix) << c.a << " / " << c.b;
    }
}

TEST(SystemPath, NormalizeByFlags)
{
    struct Case
    {
        u32 flags;
        const char* path;
        const char* expected;
    };
    // Rows that share a path and differ in the flags show what a bit changes. "a*b?" keeps its
    // wildcards with 0x12 and loses them with 2. "..\\..\\a" keeps its climbs with 10 and becomes
    // ".\\a" with 2. "a\\b" ends in a backslash with 3 but turns into "a_b" with 0. Dot components
    // are resolved only when a separator follows, so the closing "." of "a\\." stays.
    const Case cases[] = {
        {2, "a/b//c", "a\\b\\c"},
        {2, "a\\.\\b\\..\\c", "a\\c"},
        {2, "./a/../b", ".\\b"},
        {2, "C:\\x", "C_\\x"},
        {2, "a*b?", "a_b_"},
        {0x12, "a*b?", "a*b?"},
        {2, "a<b>c|d\"e", "a_b_c_d_e"},
        {2, "x\\...\\y", "x\\.._\\y"},
        {2, "x\\....", "x\\..._"},
        {2, "x\\..a", "x\\..a"},
        {2, "a\\.", "a\\."},
        {6, "C:\\x\\..\\y", "C:\\y"},
        {6, "C:\\\\x", "C:\\x"},
        {10, "..\\..\\a", "..\\..\\a"},
        {2, "..\\..\\a", ".\\a"},
        {10, "a\\..\\..\\b", "..\\b"},
        {0x102, "./a", "a"},
        {3, "a\\b", "a\\b\\"},
        {1, "a\\b", "a_b\\"},
        {0, "a\\b", "a_b"},
        {2, "\\\\server\\share", "server\\share"},
        {0x26, "\\\\server\\share", "\\\\server\\share"},
        {6, "\\\\server\\share", "\\server\\share"},
        {22, "C:\\a\\*.*", "C:\\a\\*.*"},
        {23, "C:\\a", "C:\\a\\"},
        {39, "\\\\srv\\dir", "\\\\srv\\dir\\"},
        {0x42, "a b/\xc3\xa9", "a+b%2f%c3%a9"},
        {2, "", ""},
    };
    for (const Case& c : cases)
    {
        CFastStringInt path = W(c.path);
        // The path is rewritten in place and the return value only tells whether the result could
        // be kept, so both are checked. Replaced characters are not a failure.
        EXPECT_TRUE(SystemPath_Normalize(path, c.flags)) << c.path;
        EXPECT_EQ(S(path), c.expected) << "flags " << c.flags << ": " << c.path;
    }

    // The literal is split because "b" is a hex digit: written in one piece, the escape would read
    // on as \x1fb.
    CFastStringInt controls = Raw("a\x01\x1f" "b\x7f");
    EXPECT_TRUE(SystemPath_Normalize(controls, 2));
    EXPECT_EQ(S(controls), "ab");

    // The drive keeps its colon, the doubled slash shrinks to one separator and the missing
    // closing backslash is added.
    CFastStringInt folder = W("C:/a//b");
    EXPECT_TRUE(SystemPath_NormalizeFolder(folder, true));
    EXPECT_EQ(S(folder), "C:\\a\\b\\");
}

// A ".." component followed by a separator, past the leading run that
// SystemPathFlag_KeepLeadingUp keeps.
bool ClimbsInside(const std::string& path, bool leadingAllowed)
{
    size_t at = 0;
    // Each match moves on by exactly three characters, so the position never passes the end of the
    // text and compare cannot throw. "..\\..\\a" leaves it at 6.
    if (leadingAllowed)
        while (path.compare(at, 3, "..\\") == 0)
            at += 3;
    for (size_t start = at; start < path.size();)
    {
        const size_t end = path.find('\\', start);
        // A last component without a separator is not counted, even when it is "..", because
        // Normalize leaves such an ending in place.
        if (end == std::string::npos)
            return false;
        if (end - start == 2 && path.compare(start, 2, "..") == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// Control characters are dropped before the dot components are looked at, so
// none hides a "..": "C:\\<TAB>..\\x" is "C:\\..\\x", resolved as such.
TEST(SystemPath, ControlCharactersHideNoDotDot)
{
    // The "#" marks where the control character goes: before, between or after the dots, and in
    // several components in a row.
    const char* const shapes[] = {"C:\\#..\\x", "a\\#..\\x", "#..\\x", ".#.\\x", "..#\\x", "a\\b\\..#\\..#\\..#\\x"};
    for (const char control : {'\t', '\r', '\n'})
        for (const char* shape : shapes)
            for (u32 flags = 0; flags < 0x200; flags++)
            {
                // Three characters, six shapes and 512 flag values give 9216 combinations, so a
                // flag mix that skips the dropping step is found as well.
                std::string text = shape;
                for (char& c : text)
                    if (c == '#')
                        c = control;
                CFastStringInt path = Raw(text);
                // A refused path is an acceptable outcome here; the rule concerns only what is
                // returned as a good path.
                if (!SystemPath_Normalize(path, flags))
                    continue;
                const std::string result = S(path);
                EXPECT_FALSE(ClimbsInside(result, flags & SystemPathFlag_KeepLeadingUp))
                    << "flags " << flags << ": " << shape << " -> " << result;
                EXPECT_EQ(result.find(control), std::string::npos);
            }
    // Once the tab is gone this reads "C:\\..\\x", and the ".." has nothing above the drive to
    // remove.
    CFastStringInt rooted = Raw("C:\\\t..\\x");
    EXPECT_TRUE(SystemPath_Normalize(rooted, SystemPathFlags_Relative));
    EXPECT_EQ(S(rooted), "C:\\x");
    // The name test refuses control characters outright instead of dropping them, so even the
    // harmless-looking "a\tb" fails.
    for (const char* name : {"\t..", ".\r.", "..\n", "a\tb"})
        EXPECT_FALSE(SystemPath_IsSafeName(Raw(name).GetView())) << name;
}

// A ".." at a drive or root has no parent to climb to: the root stays, and the
// path never turns into one relative to the current folder.
TEST(SystemPath, NormalizeNeverClimbsAboveARoot)
{
    struct Case
    {
        u32 flags;
        const char* path;
        const char* expected;
    };
    // For a share the server belongs to the root: of the two climbs in "\\\\srv\\share\\..\\..\\x"
    // the first removes "share" and the second removes nothing. In "\\..\\.." the last ".." stays
    // because no separator follows it. A server named "..." is no climb and has its last dot
    // replaced.
    const Case cases[] = {
        {6, "C:\\..\\y", "C:\\y"},
        {6, "C:\\x\\..\\..\\..\\y", "C:\\y"},
        {14, "C:\\..\\y", "C:\\y"},
        {6, "\\..\\x", "\\x"},
        {6, "\\..\\..", "\\.."},
        {0x2E, "\\\\srv\\share\\..\\..\\x", "\\\\srv\\x"},
        // A share's server named "." or "..": the dots climb nowhere from the
        // share's two backslashes ("/" reads as "\\").
        {0x36, "/\\..\\", "\\\\"},
        {0x2E, "\\\\..\\x", "\\\\x"},
        {0x2E, "\\\\.\\x\\", "\\\\x\\"},
        {0x2E, "\\\\...\\x", "\\\\.._\\x"},
    };
    for (const Case& c : cases)
    {
        CFastStringInt path = W(c.path);
        EXPECT_TRUE(SystemPath_Normalize(path, c.flags)) << c.path;
        EXPECT_EQ(S(path), c.expected) << "flags " << c.flags << ": " << c.path;
    }
}

// A path too long for the engine's buffers is refused, not cut into the name of
// another file.
TEST(SystemPath, NormalizeRefusesWhatItWouldHaveToCut)
{
    struct Case
    {
        u32 length;
        u32 flags;
        bool ok;
    };
    // Without the bit 0x80 the limit lies between 258 and 259 characters; with it 300 pass. A
    // refused path comes back empty, so a caller that ignores the result holds no shortened name.
    const Case cases[] = {{258, 2, true}, {259, 2, false}, {300, 2, false}, {300, 0x82, true}};
    for (const Case& c : cases)
    {
        CFastStringInt path = W(std::string(c.length, 'a'));
        EXPECT_EQ(SystemPath_Normalize(path, c.flags), c.ok) << c.length;
        EXPECT_EQ(path.GetLength(), c.ok ? c.length : 0u) << c.length;
    }

    // Only the rewritten text counts: dropped characters do not.
    CFastStringInt collapsing = W(std::string(250, 'a') + std::string(20, '/') + "b");
    EXPECT_TRUE(SystemPath_Normalize(collapsing, 2));
    // The input has 271 characters, above the limit, but the twenty slashes become one backslash:
    // 250 + 1 + 1 = 252.
    EXPECT_EQ(collapsing.GetLength(), 252u);

    // Input and output are the same string, so a failure must also wipe the old 300 characters.
    CFastStringInt relative = W(std::string(300, 'a'));
    EXPECT_FALSE(SystemPath_GetRelativePath(relative.GetView(), W("a").GetView(), relative));
    EXPECT_TRUE(relative.IsEmpty());
}

TEST(SystemPath, FixRelativeName)
{
    struct Case
    {
        const char* name;
        const char* expected;
    };
    // The first folder decides whether the name comes back rooted: "Skins", "items" and "DASTREL"
    // gain a leading backslash, "a/b" does not. Climbs at the very start are kept, those further
    // in are resolved, so "..\\..\\a\\..\\b" loses only "a\\..". In "x/../../y" the second climb
    // has nothing left to remove and is dropped.
    const Case cases[] = {
        {"Skins\\Car\\a.dds", "\\Skins\\Car\\a.dds"},
        {"items/x.Item.Gbx", "\\items\\x.Item.Gbx"},
        {"DASTREL/y", "\\DASTREL\\y"},
        {"/Media/x", "\\Media\\x"},
        {"\\..\\x", "\\x"},
        {"./a/b", ".\\a\\b"},
        {"../a", "..\\a"},
        {"..\\..\\a\\..\\b", "..\\..\\b"},
        {"a/b", "a\\b"},
        {"x/../../y", "y"},
        {"C:\\x", "C_\\x"},
    };
    for (const Case& c : cases)
    {
        CFastStringInt name = W(c.name);
        EXPECT_TRUE(SystemPath_FixRelativeName(name)) << c.name;
        EXPECT_EQ(S(name), c.expected) << c.name;
    }

    // The limit holds on this route too: 306 characters are refused and the name is emptied.
    CFastStringInt tooLong = W("Skins/" + std::string(300, 'a'));
    EXPECT_FALSE(SystemPath_FixRelativeName(tooLong));
    EXPECT_TRUE(tooLong.IsEmpty());
}
