// Fuzz target of the material text reader: the input is a file's text, with
// its first line taken as the path rewrite rule. Nothing may crash; no value
// the reader would take as a path may climb out of its folder or start at a
// root. Without a game data folder nothing loads.
#include "FuzzSupport.h"
#include "ClassicMainThread.h"
#include "ClassicThreadContext.h"
#include "ClassicThreadInfo.h"
#include "MaterialText.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = [] {
        ClassicMainThread_Begin(1);
        return true;
    }();
    (void)started;
    if (size > 0x10000)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t firstLine = text.find('\n');
    SMaterialTextOptions options;
    const std::string rule = text.substr(0, firstLine == std::string::npos ? text.size() : firstLine);
    options.PathRewriteRule = CFastString(rule.c_str());
    const std::string value = MaterialText_NormalizeValue(text, options.PathRewriteRule);
    if (MaterialText_IsSafeRelativePath(value))
    {
        FuzzCheck(value.find("\\..\\") == std::string::npos && value.rfind("..\\", 0) != 0);
        FuzzCheck(value[0] != '\\' && value.find(':') == std::string::npos);
    }
    FuzzCheck(MaterialText_Parse(text, options, SMaterialTextureSettings{}, nullptr) == nullptr);
    ClassicThreadContext_Get()->Info->Line.Set("");
    return 0;
}
