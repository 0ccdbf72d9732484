// The path normaliser of SystemPath.h and the relative-name rule built on it.

#include "SystemPath.h"

namespace
{

const u16 Backslash = '\\';

bool IsLetterOrDigit(u8 c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The UTF-8 bytes of the text, letters, digits, "-", "." and "_" as they are, the
// blank as "+", every other byte as "%" and two lower-case hexadecimal digits.
void FormEncode(CFastStringInt& path)
{
    static const char hex[] = "0123456789abcdef";
    CFastString utf8;
    path.GetUtf8(utf8);
    CFastString encoded;
    encoded.Reserve(utf8.GetLength() * 3);
    for (u32 i = 0; i < utf8.GetLength(); i++)
    {
        const u8 c = u8(utf8.GetText()[i]);
        if (IsLetterOrDigit(c) || c == '-' || c == '.' || c == '_')
            encoded.AppendChar(char(c));
        else if (c == ' ')
            encoded.AppendChar('+');
        else
        {
            encoded.AppendChar('%');
            encoded.AppendChar(hex[c >> 4]);
            encoded.AppendChar(hex[c & 15]);
        }
    }
    path.SetAscii(encoded.GetText(), encoded.GetLength());
}

bool IsControl(u16 c)
{
    return c < 32 || c == 127;
}

// Control characters are dropped before anything else looks at the path, so
// that none counts in a component: "<TAB>..\\" is the ".." it reads as, and
// resolved like it.
void DropControlCharacters(CFastStringInt& path)
{
    const u16* text = path.GetText();
    const u32 length = path.GetLength();
    u32 first = 0;
    while (first < length && !IsControl(text[first]))
        first++;
    if (first == length)
        return;
    CFastStringInt kept;
    u16* out = kept.GetBuffer(length);
    u32 count = 0;
    for (u32 i = 0; i < length; i++)
        if (!IsControl(text[i]))
            out[count++] = text[i];
    kept.SetLength(count);
    path.MoveFrom(kept);
}

u16 AsBackslash(u16 c)
{
    return c == '/' ? Backslash : c;
}

// The character pass: one look at each character with the next one, writing the
// kept and replaced characters to out. Answers whether a component made of dots
// ("." or "..") was met, which the component pass then resolves.
bool RewriteCharacters(const CFastStringInt& path, u32 flags, CFastStringInt& out)
{
    const u16* text = path.GetText();
    const u32 length = path.GetLength();
    u16* written = out.GetBuffer(length);
    u32 count = 0;
    u32 rootWindow = 2;       // covers a leading drive and colon, or the two backslashes of a share
    u32 componentLength = 0;  // characters of the current component so far
    bool dotsOnly = true;     // the current component is made only of dots so far
    bool hasDotComponents = false;

    for (u32 i = 0; i < length; i++)
    {
        const u16 original = text[i];
        const u16 c = AsBackslash(original);
        const u16 next = i + 1 < length ? AsBackslash(text[i + 1]) : 0;
        const bool endsComponent = next == Backslash || i + 1 == length;
        if (rootWindow && c != ':' && next != ':' && c != Backslash)
            rootWindow = 0;
        const bool inRoot = rootWindow > 0;

        bool keep = true;
        u16 emit = original;
        if (c > 127)
            dotsOnly = false;
        else if (c == '"' || c == '<' || c == '>' || c == '|')
        {
            emit = '_';
            dotsOnly = false;
        }
        else if (c == '*' || c == '?')
        {
            if (!(flags & SystemPathFlag_Wildcards))
                emit = '_';
            dotsOnly = false;
        }
        else if (c == ':')
        {
            if (!(inRoot && (flags & SystemPathFlag_Rooted)))
                emit = '_';
            dotsOnly = false;
        }
        else if (c == '.')
        {
            if (componentLength == 0 && (next == '.' || next == Backslash))
                hasDotComponents = true;
        }
        else if (c == Backslash)
        {
            emit = Backslash;
            if (inRoot && !(flags & SystemPathFlag_Rooted))
                keep = false; // a rooted path becomes relative
            else if (!(flags & SystemPathFlag_SubFolders))
            {
                if (!((flags & SystemPathFlag_FolderForm) && i + 1 == length))
                {
                    emit = '_';
                    dotsOnly = false;
                }
            }
            else if (next == Backslash && !(inRoot && (flags & SystemPathFlag_SharePrefix)))
                keep = false; // runs collapse to one
        }
        else
            dotsOnly = false;

        if (c == Backslash)
        {
            if (next != Backslash)
            {
                componentLength = 0;
                dotsOnly = true;
            }
        }
        else
        {
            // A component of three dots or more is no "." or "..": its last dot
            // becomes "_" so that it stays a plain name.
            if (endsComponent && keep && dotsOnly && componentLength >= 2)
            {
                emit = '_';
                dotsOnly = false;
            }
            componentLength++;
        }
        if (keep)
            written[count++] = emit;
        if (rootWindow)
            rootWindow--;
    }
    out.SetLength(count);
    return hasDotComponents;
}

bool IsRootComponent(const CFastStringInt& component)
{
    return component.StartsWithChar(Backslash) || component.Find(':') != FastString_NotFound;
}

bool IsComponent(const CFastStringInt& component, const char* text, u32 length)
{
    return component.GetLength() == length && component.CompareAscii(text, length) == 0;
}

// A share root whose server is named "." or ".." ("\\..\"): no server, only
// the share's two backslashes and a dot component after them.
bool IsDotShare(const CFastStringInt& component)
{
    const u16* text = component.GetText();
    const u32 length = component.GetLength();
    if (length < 3 || text[0] != Backslash || text[1] != Backslash)
        return false;
    u32 dots = 2;
    while (dots < length && text[dots] == '.')
        dots++;
    return (dots == 3 || dots == 4) && dots < length && text[dots] == Backslash;
}

// The component pass: "." components go, ".." removes the component before it.
// A ".." with nothing before it is kept as "..\" with SystemPathFlag_KeepLeadingUp
// and dropped otherwise; at a drive or root it is always dropped, so that a
// rooted path never loses its root and turns relative.
void ResolveDotComponents(CFastStringInt& path, u32 flags)
{
    CFastStringInt rebuilt;
    CFastStringInt component;
    CFastStringInt removed;
    u32 depth = 0;
    bool rooted = false;
    bool first = true;
    while (SystemPath_PopFirstComponent(path, component))
    {
        const bool isFirst = first;
        first = false;
        if (IsComponent(component, ".\\", 2))
            continue;
        if (IsComponent(component, "..\\", 3))
        {
            if (depth > 0)
            {
                depth--;
                SystemPath_GetParentFolder(rebuilt, removed);
            }
            else if (!rooted && (flags & SystemPathFlag_KeepLeadingUp))
            {
                static const u16 parent[3] = {'.', '.', Backslash};
                rebuilt.Append(parent, 3);
            }
            continue;
        }
        if (isFirst && IsRootComponent(component))
        {
            rooted = true;
            // The dots of a dot share resolve at the root, as any others.
            rebuilt.Append(component.GetText(), IsDotShare(component) ? 2 : component.GetLength());
            continue;
        }
        SystemPath_AppendFolder(rebuilt, component.GetView());
        depth++;
    }
    rebuilt.Append(path);
    path.MoveFrom(rebuilt);
}

bool StartsWithNoCaseAscii(const CFastStringInt& text, const char* prefix)
{
    u32 i = 0;
    for (; prefix[i]; i++)
    {
        if (i >= text.GetLength())
            return false;
        u16 c = text.GetText()[i];
        if (c >= 'a' && c <= 'z')
            c = u16(c - 32);
        char p = prefix[i];
        if (p >= 'a' && p <= 'z')
            p = char(p - 32);
        if (c != u16(u8(p)))
            return false;
    }
    return true;
}

bool StartsWithAscii(const CFastStringInt& text, const char* prefix, u32 length)
{
    return text.GetLength() >= length && text.CompareAscii(prefix, length, length) == 0;
}

} // namespace

bool SystemPath_Normalize(CFastStringInt& path, u32 flags)
{
    if (path.IsEmpty())
        return true;
    if (flags & SystemPathFlag_FormEncode)
        FormEncode(path);
    DropControlCharacters(path);
    const bool beganRelative = SystemPath_StartsWithDotPrefix(path.GetView());

    CFastStringInt result;
    const bool hasDotComponents = RewriteCharacters(path, flags, result);
    // A path too long for the engine's buffers fails whole: cutting it would
    // name another file.
    if (!(flags & SystemPathFlag_NoLengthLimit) && result.GetLength() > SystemPath_MaxLength)
    {
        path.Clear();
        return false;
    }
    const bool rewrittenEmpty = result.IsEmpty();
    if (!rewrittenEmpty && (flags & SystemPathFlag_FolderForm) && !result.EndsWithChar(Backslash))
        result.Append(&Backslash, 1);
    if (hasDotComponents)
        ResolveDotComponents(result, flags);
    if (beganRelative && !rewrittenEmpty && !(flags & SystemPathFlag_NoDotPrefix) &&
        !StartsWithAscii(result, "..\\", 3) && !StartsWithAscii(result, ".\\", 2))
    {
        static const u16 dotPrefix[2] = {'.', '\\'};
        result.Prepend(dotPrefix, 2);
    }
    path.MoveFrom(result);
    return true;
}

bool SystemPath_NormalizeFolder(CFastStringInt& path, bool folderForm)
{
    return SystemPath_Normalize(path, SystemPathFlags_Folder | (folderForm ? SystemPathFlag_FolderForm : 0));
}

bool SystemPath_FixRelativeName(CFastStringInt& name)
{
    static const char* const anchoredRoots[] = {"Skins", "Dastrel", "Items"};
    for (const char* root : anchoredRoots)
    {
        if (StartsWithNoCaseAscii(name, root))
        {
            static const u16 slash = '/';
            name.Prepend(&slash, 1);
            break;
        }
    }
    if (SystemPath_StartsWithSeparator(name.GetView()))
        return SystemPath_Normalize(name, SystemPathFlags_Relative);
    if (SystemPath_StartsWithDotPrefix(name.GetView()))
    {
        if (!SystemPath_Normalize(name, SystemPathFlags_DotRelative))
            return false;
        if (!name.StartsWithChar('.'))
        {
            static const u16 dotSlash[2] = {'.', '/'};
            name.Prepend(dotSlash, 2);
        }
        return true;
    }
    return SystemPath_Normalize(name, SystemPathFlag_SubFolders);
}
