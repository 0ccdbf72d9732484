/*
 * Turns "key=value" text into a material and the images it names into texture files.
 * MaterialText_Load reads a file whole and hands its text to MaterialText_Parse, which skips lines
 * until one gives a material: "Name" ends the parse with the loaded one, "Model" starts a new one
 * on top of it. Later lines go through SetOverride, either to a bitmap by way of SetTexture and
 * MaterialText_ImportTexture, or to a vector parameter by way of FindVector and SetVector. Paths
 * are normalised first and tested afterwards, because the rewrite rule and the folder put in front
 * can both change what a path points to.
 */
#include "MaterialText.h"

#include "ClassicBuffer.h"
#include "ClassicThreadContext.h"
#include "ClassicThreadInfo.h"
#include "MwNod.h"
#include "Plug.h"
#include "PlugBitmap.h"
#include "PlugFileImg.h"
#include "PlugMaterial.h"
#include "PlugMaterialCustom.h"
#include "SystemArchiveNod.h"
#include "SystemEngine.h"
#include "SystemFid.h"
#include "SystemFidLoader.h"
#include "SystemFids.h"
#include "SystemFile.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

// Without a thread context, or without its info, the text is dropped, so callers can report
// without testing for either.
void Message(const std::string& text)
{
    CClassicThreadContext* context = ClassicThreadContext_Get();
    if (!context || !context->Info)
        return;
    context->Info->Line.Append(text.c_str(), u32(text.size()));
    context->Info->Line.Append("\r\n");
}

// Strips blanks and tabs only. Text made of nothing else comes back empty: begin runs up to end,
// and the second loop then has nothing to do.
std::string Trim(const std::string& text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        begin++;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        end--;
    return text.substr(begin, end - begin);
}

bool EqualsNoCase(const std::string& a, const char* b)
{
    const size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    // The sizes are equal here, so one index serves both texts. The casts to u8 matter because
    // std::tolower is undefined for negative values, which a signed char gives for bytes above
    // 127.
    for (size_t i = 0; i < n; i++)
        if (std::tolower(u8(a[i])) != std::tolower(u8(b[i])))
            return false;
    return true;
}

// "first > second", blanks allowed around ">"; words end at a blank or ">".
bool ParseRule(const CFastString& rule, std::string& first, std::string& second)
{
    const std::string text(rule.GetText() ? rule.GetText() : "", rule.GetLength());
    size_t at = 0;
    // Both calls share "at", so the second word is read from where the first one stopped. In "Old/
    // > New/" the first call yields "Old/" and the second "New/"; whatever follows the second word
    // is ignored.
    auto word = [&](std::string& out) {
        while (at < text.size() && text[at] == ' ')
            at++;
        const size_t begin = at;
        while (at < text.size() && text[at] != ' ' && text[at] != '>')
            at++;
        out = text.substr(begin, at - begin);
        return !out.empty();
    };
    if (!word(first))
        return false;
    while (at < text.size() && text[at] == ' ')
        at++;
    // Only blanks may stand between the first word and ">": "a>b" is a rule, "a b > c" is not, as
    // "b" is found where ">" is due.
    if (at >= text.size() || text[at] != '>')
        return false;
    at++;
    return word(second);
}

CFastStringInt Wide(const std::string& utf8)
{
    CFastStringInt wide;
    wide.SetUtf8(utf8.c_str(), u32(utf8.size()));
    return wide;
}

std::string Utf8(const CFastStringInt& wide)
{
    CFastString text;
    text.AppendStringInt(wide);
    return std::string(text.GetText() ? text.GetText() : "", text.GetLength());
}

// A material file under the game data folder, or null with the loader's lines.
CMwNod* LoadMaterial(const std::string& path)
{
    CMwNod* nod = nullptr;
    if (!SystemArchiveNod_LoadWithReport(Wide(path).GetView(), &nod, 0x09079000u))
        return nullptr;
    return nod;
}

// The base must be a CPlugMaterial, since the cast does not test it. The new material keeps the
// base, takes over its flags and, when the base has a custom material, gets one of its own, so
// that overrides are not written into the base's. Shaders are resolved last, with all of this in
// place.
CPlugMaterial* MaterialFromBase(CMwNod* base)
{
    CPlugMaterial* material = new CPlugMaterial();
    auto* from = static_cast<CPlugMaterial*>(base);
    material->BaseMaterial.Set(base);
    material->MaterialFlags = from->MaterialFlags;
    // The overrides land in the material's own parameter values: its custom
    // material starts with the base's parameters and their values.
    if (const CPlugMaterialCustom* baseCustom = from->GetCustomMaterial())
    {
        // The reference holds the new custom material while it is filled and until it has been
        // handed to the material.
        CMwNodRef custom(new CPlugMaterialCustom());
        auto* own = static_cast<CPlugMaterialCustom*>(custom.Get());
        own->Bitmaps.CopyFrom(baseCustom->Bitmaps);
        own->Vectors[0] = baseCustom->Vectors[0];
        own->Vectors[1] = baseCustom->Vectors[1];
        material->SetCustomMaterial(own);
    }
    material->ResolveShaders();
    return material;
}

CSystemFids* DataFolder()
{
    CSystemEngine* engine = SystemEngine_Get();
    return engine ? engine->GetGameDataFolder() : nullptr;
}

bool IsPathRefused(const std::string& path)
{
    if (MaterialText_IsSafeRelativePath(path))
        return false;
    Message("refused path outside the game data : " + path);
    return true;
}

std::string Folder(const CFastStringInt& folder)
{
    // The empty rule means that only the slashes change: the rewrite rule never touches a
    // configured folder. "Media/Cars" becomes "Media\Cars\", while an empty folder stays empty, as
    // a lone separator in front would make the joined path start at a root.
    std::string text = MaterialText_NormalizeValue(Utf8(folder), CFastString());
    if (!text.empty() && text.back() != '\\')
        text += '\\';
    return text;
}

// Copies the image root + image to root + target, creating its folders; the
// target-relative name, or empty when the copy failed.
std::string CopyToTarget(const std::string& image, const std::string& target)
{
    CSystemFids* data = DataFolder();
    if (!data)
        return std::string();
    CFastStringInt root;
    data->GetFullName(root, false);
    const std::string disk = Utf8(root);
    const std::string destination = disk + target;
    // A result of 2 from CreateDirectory counts as a failure here, and the copy is then not tried.
    if (CSystemFile::CreateDirectory(Wide(destination).GetView()) == 2 ||
        !CSystemFile::CopyFile(Wide(disk + image).GetView(), Wide(destination).GetView(), false, false))
        return std::string();
    return target;
}

bool LoadFid(CSystemFid* fid, CMwNod** out)
{
    CSystemArchiveNod archive;
    archive.LoadMode = 7;
    archive.Fid = fid;
    return archive.LoadFromFidIfNeeded(out) && *out;
}

void SetTexture(CPlugMaterialCustom* custom, const std::string& key, const std::string& value,
                const SMaterialTextOptions& options, const SMaterialTextureSettings& settings,
                CFastBuffer<CFastStringInt>* checked)
{
    for (u32 i = 0; i < custom->Bitmaps.Count; i++)
    {
        const char* name = custom->Bitmaps[i].Name.GetName();
        if (!name || !EqualsNoCase(key, name))
            continue;
        // The value was tested on its own in MaterialText_Parse, but the folder in front comes
        // from the options, so the joined path is tested again, and so is the target path below.
        std::string image = Folder(options.MaterialSourceFolder) + value;
        if (IsPathRefused(image))
            return;
        if (options.MaterialTargetFolder.GetLength() != 0)
        {
            const std::string target = Folder(options.MaterialTargetFolder) + value;
            if (IsPathRefused(target))
                return;
            // A failed copy does not end the import: image keeps its source path and the texture
            // is made from there.
            const std::string copied = CopyToTarget(image, target);
            if (!copied.empty())
                image = copied;
        }
        if (CSystemFid* texture = MaterialText_ImportTexture(image, settings, checked))
        {
            // The first bitmap of that name whose import succeeds takes the texture and ends the
            // search. After a failed import the loop goes on to any later bitmap with the same
            // name.
            custom->SetBitmap(i, texture, false);
            return;
        }
    }
}

// Colour and real parameters are the custom material's vector parameters; a
// one-component vector is a real, any other a colour.
SPlugCustomVector* FindVector(CPlugMaterialCustom* custom, const std::string& key, bool real, u32* list, u32* index)
{
    for (u32 l = 0; l < 2; l++)
        for (u32 i = 0; i < custom->Vectors[l].size(); i++)
        {
            SPlugCustomVector& vector = custom->Vectors[l][i];
            const char* name = vector.Name.GetName();
            // The component count has to agree with the wanted kind, so a colour and a real of the
            // same name are told apart. The outputs list and index are written only when a vector
            // is found.
            if (name && EqualsNoCase(key, name) && (vector.ComponentCount() == 1) == real)
            {
                *list = l;
                *index = i;
                return &vector;
            }
        }
    return nullptr;
}

// The value goes into the shader's slot when a shader declares the name, and
// into the parameter in any case.
void SetVector(CPlugMaterialCustom* custom, u32 list, u32 index, const SGpuRegister& value)
{
    // When the shader's slot does not take the value, it is written into the parameter's first
    // element below. A parameter without elements has no room for it and stays as it was.
    if (custom->SetVectorElement(list, index, value, 0))
        return;
    SPlugCustomVector& vector = custom->Vectors[list][index];
    if (vector.Elements.empty())
        return;
    vector.Elements[0] = value;
    // The parameter now holds a value, so it no longer counts as unset. The rebuild follows both
    // changes, so that it works from the new state.
    vector.Flags &= ~PlugVector_Unset;
    custom->RebuildParametrization();
}

bool ParseReal(const std::string& text, f32& out)
{
    const std::string trimmed = Trim(text);
    if (trimmed.empty())
        return false;
    char* end = nullptr;
    out = std::strtof(trimmed.c_str(), &end);
    // The whole text has to be a number: "0.5" passes, "0.5x" fails because strtof stops at the
    // "x". Note that out is written even when the result is false.
    return end == trimmed.c_str() + trimmed.size();
}

void SetOverride(CPlugMaterial* material, const std::string& key, const std::string& value,
                 const SMaterialTextOptions& options, const SMaterialTextureSettings& settings,
                 CFastBuffer<CFastStringInt>* checked)
{
    CPlugMaterialCustom* custom = material->GetCustomMaterial();
    if (!custom)
        return;
    // The key is tried as a texture, then as a colour, then as a real, and no match stops the next
    // try. A key that matches none of them changes nothing and gives no message.
    SetTexture(custom, key, value, options, settings, checked);
    u32 list, index;
    if (FindVector(custom, key, false, &list, &index))
    {
        GmVec4 colour;
        MaterialText_ParseColor(value, colour);
        SetVector(custom, list, index, SGpuRegister{{colour.x, colour.y, colour.z, colour.w}});
    }
    f32 x;
    // A value that is not a number leaves the parameter alone. A real is repeated in all four
    // components of the register.
    if (FindVector(custom, key, true, &list, &index) && ParseReal(value, x))
        SetVector(custom, list, index, SGpuRegister{{x, x, x, x}});
}

bool IsChecked(const CFastBuffer<CFastStringInt>& checked, const CFastStringInt& name)
{
    for (u32 i = 0; i < checked.Count; i++)
        if (checked.Items[i].Compare(name) == 0)
            return true;
    return false;
}

// A texture made earlier may be addressed differently from what is wanted now:
// it is set right unless it cannot be written.
void CheckAddress(CSystemFid* textureFid, const std::string& textureName, const std::string& image,
                  const SMaterialTextureSettings& settings, CFastBuffer<CFastStringInt>* checked)
{
    const CFastStringInt wideImage = Wide(image);
    if (checked)
    {
        if (IsChecked(*checked, wideImage))
            return;
        // The image is listed before its texture is loaded, so a texture that fails to load is not
        // tried again with the same list.
        checked->Add(wideImage);
    }
    CMwNodRef ref;
    if (!ArchiveNod_LoadBitmapFromFid(ref, textureFid, 7))
        return;
    auto* bitmap = static_cast<CPlugBitmap*>(ref.Get());
    const u32 wanted = settings.AddressMode;
    // All three axes must agree. A texture that already does is left without being saved, so its
    // file is not rewritten.
    if (bitmap->TexAddressU == wanted && bitmap->TexAddressV == wanted && bitmap->TexAddressW == wanted)
        return;
    // This test comes before the address is changed, so a read-only texture keeps its address in
    // memory as well as on disk.
    if (textureFid->IsReadOnly())
    {
        Message(std::string("Texture \"") + textureName + "\" has bad TexAddress (" +
                MaterialText_TexAddressName(bitmap->TexAddressU) + "!= " + MaterialText_TexAddressName(wanted) +
                "), and texture is read-only.");
        return;
    }
    bitmap->SetTexAddress(wanted, wanted, wanted);
    CSystemArchiveNod_SaveNodToFid(textureFid, bitmap, 0, false);
}

} // namespace

std::string MaterialText_NormalizeValue(const std::string& value, const CFastString& rule)
{
    std::string out = value;
    for (char& c : out)
        if (c == '/')
            c = '\\';
    std::string first, second;
    if (!ParseRule(rule, first, second))
        return out;
    // The value's slashes were turned above, so the rule's words need the same or a rule written
    // with "/" would never match. With "Old/ > New/", the value "Old/Tex/a.png" becomes
    // "New\Tex\a.png".
    for (std::string* word : {&first, &second})
        for (char& c : *word)
            if (c == '/')
                c = '\\';
    // ParseRule refuses empty words, so first is not empty here; an empty one would be found at 0
    // in every value.
    const size_t at = out.find(first);
    if (at != std::string::npos)
        out.replace(at, first.size(), second);
    return out;
}

bool MaterialText_IsSafeRelativePath(const std::string& path)
{
    if (path.empty() || path[0] == '\\' || path[0] == '/')
        return false;
    // A drive ("C:") or a root name (":user:\") holds a colon; no relative
    // file name does.
    if (path.find(':') != std::string::npos)
        return false;
    size_t begin = 0;
    // With "<=" a path that ends in a separator gets one more round, on an empty last component.
    // The loop ends because begin is then set to one past the size.
    while (begin <= path.size())
    {
        size_t end = path.find_first_of("\\/", begin);
        if (end == std::string::npos)
            end = path.size();
        // Blanks around the dots are ignored, so ".. " is refused like "..". A name such as "a..b"
        // passes, while "a\..\b" is refused even though it would stay inside the folder.
        if (Trim(path.substr(begin, end - begin)) == "..")
            return false;
        begin = end + 1;
    }
    return true;
}

void MaterialText_ParseColor(const std::string& value, GmVec4& out)
{
    // Text without a number gives 0. "0x80FF4000" gives x = 1, y = 64/255, z = 0 and w = 128/255;
    // with six digits, as in "0xFF4000", the top byte is 0 and so is w.
    const u32 packed = u32(std::strtoul(Trim(value).c_str(), nullptr, 0));
    out.x = f32((packed >> 16) & 0xFF) / 255.f;
    out.y = f32((packed >> 8) & 0xFF) / 255.f;
    out.z = f32(packed & 0xFF) / 255.f;
    out.w = f32(packed >> 24) / 255.f;
}

const char* MaterialText_TexAddressName(u32 mode)
{
    return mode == 0 ? "Wrap" : mode == 2 ? "Clamp" : "";
}

std::string MaterialText_TextureFileName(const std::string& image)
{
    // Only "\" is looked for, so the path has to be normalised before it comes here.
    const size_t slash = image.find_last_of('\\');
    std::string folder = slash == std::string::npos ? std::string() : image.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? image : image.substr(slash + 1);
    // The character before "Image\" must be a separator, or the folder must be nothing else:
    // "Car\Image\Body.png" gives "Car\Body.Texture.Hvk", while "MyImage\" is kept whole.
    if (folder.size() >= 6 && EqualsNoCase(folder.substr(folder.size() - 6), "Image\\") &&
        (folder.size() == 6 || folder[folder.size() - 7] == '\\'))
        folder.resize(folder.size() - 6);
    // The dot is searched in the name alone, so dots in folder names do no harm. Only the last
    // extension goes: "a.b.png" becomes "a.b".
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name.resize(dot);
    return folder + name + ".Texture.Hvk";
}

CPlugMaterial* MaterialText_Parse(const std::string& text, const SMaterialTextOptions& options,
                                  const SMaterialTextureSettings& settings, CFastBuffer<CFastStringInt>* checked)
{
    CPlugMaterial* material = nullptr;
    size_t begin = 0;
    while (begin < text.size())
    {
        // Lines end at a line feed; a carriage return before it goes, so
        // that files with either ending read the same.
        size_t end = text.find('\n', begin);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(begin, end - begin);
        begin = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The line is split at its first "=", so a value may itself hold more of them.
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = Trim(line.substr(0, equals));
        const std::string raw = Trim(line.substr(equals + 1));
        if (key.empty() || raw.empty())
            continue;
        const std::string value = MaterialText_NormalizeValue(raw, options.PathRewriteRule);
        // Once there is a material, "Name" and "Model" are treated as override keys like any
        // other.
        const bool isPath = !material && (EqualsNoCase(key, "Name") || EqualsNoCase(key, "Model"));
        if (!material && !isPath)
            continue;
        // This applies to every value that gets here, colours and numbers included, so an override
        // whose value holds a colon is skipped too.
        if (!MaterialText_IsSafeRelativePath(value))
        {
            Message("refused path outside the game data : " + value);
            continue;
        }
        if (!material)
        {
            CMwNod* loaded = LoadMaterial(value);
            // A material that does not load leaves the search open, and a later "Name" or "Model"
            // line can still supply one.
            if (!loaded)
                continue;
            if (EqualsNoCase(key, "Name"))
                return static_cast<CPlugMaterial*>(loaded);
            material = MaterialFromBase(loaded);
            continue;
        }
        SetOverride(material, key, value, options, settings, checked);
    }
    if (!material)
        Message("no material to export");
    return material;
}

CPlugMaterial* MaterialText_Load(const CFastString& fileName, const SMaterialTextOptions& options,
                                 const SMaterialTextureSettings& settings)
{
    std::string path = Utf8(options.MaterialSourceFolder);
    if (!path.empty() && path.back() != '\\' && path.back() != '/')
        path += '\\';
    path += std::string(fileName.GetText() ? fileName.GetText() : "", fileName.GetLength());
    // The empty rule turns slashes only; the options' rewrite rule is for values inside the file,
    // not for the file's own path.
    path = MaterialText_NormalizeValue(path, CFastString());
    if (!MaterialText_IsSafeRelativePath(path))
    {
        Message("refused path outside the game data : " + path);
        return nullptr;
    }
    CSystemEngine* engine = SystemEngine_Get();
    CSystemFids* data = engine ? engine->GetGameDataFolder() : nullptr;
    CSystemFid* fid = data ? data->GetFidByPath(Wide(path).GetView(), true) : nullptr;
    CSystemFidLoader* loader = fid ? fid->Loader : nullptr;
    CClassicBuffer* buffer = loader ? loader->Open(fid, SystemFidOpen_Read, 0) : nullptr;
    // Each step above passes a null on, so this one test covers a missing engine, folder, file,
    // loader or buffer.
    if (!buffer)
        return nullptr;
    std::string text;
    char chunk[4096];
    for (u32 got; (got = buffer->Read(chunk, sizeof(chunk))) != 0;)
        text.append(chunk, got);
    // The file is closed before the parse, which may itself load and save other files.
    loader->Close(fid, buffer);
    return MaterialText_Parse(text, options, settings, nullptr);
}

CSystemFid* MaterialText_ImportTexture(const std::string& image, const SMaterialTextureSettings& settings,
                                       CFastBuffer<CFastStringInt>* checked)
{
    if (IsPathRefused(image))
        return nullptr;
    CSystemFids* data = DataFolder();
    CSystemFid* imageFid = data ? data->GetFidByPath(Wide(image).GetView(), true) : nullptr;
    if (!imageFid)
    {
        Message("file not found : " + image);
        return nullptr;
    }
    const std::string textureName = MaterialText_TextureFileName(image);
    // An existing texture file is taken as it is, without loading the image. data cannot be null
    // here, since imageFid was found through it.
    CSystemFid* textureFid = data->GetFidByPath(Wide(textureName).GetView(), true);
    if (!textureFid)
    {
        CMwNod* nod = nullptr;
        if (!LoadFid(imageFid, &nod))
        {
            Message("unable to load : " + image);
            return nullptr;
        }
        if (!nod->IsA(PlugClassId_FileImg))
        {
            // Let go of a stray nod nothing else holds.
            nod->AddRef();
            nod->Release();
            Message("not a image : " + image);
            return nullptr;
        }
        // The reference owns the new bitmap, so it is let go on every way out, a failed save
        // included.
        CMwNodRef bitmap(new CPlugBitmap());
        auto* texture = static_cast<CPlugBitmap*>(bitmap.Get());
        texture->SetImage(nod);
        texture->SetTexAddress(settings.AddressMode, settings.AddressMode, settings.AddressMode);
        textureFid = data->CreateFidByPath(Wide(textureName).GetView(), nullptr, true);
        if (!textureFid || !CSystemArchiveNod_SaveNodToFid(textureFid, texture, 0, false))
        {
            Message("unable to save : " + textureName);
            return nullptr;
        }
    }
    if (settings.CheckAddress)
        CheckAddress(textureFid, textureName, image, settings, checked);
    return textureFid;
}
