#include "ImporterMesh.h"

#include "ImporterFiles.h"
#include "ImporterFrame.h"
#include "ImporterMeshRoad.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// The sources the argument names, relative to the work folder, sorted.
bool ListSources(const CImporterFrame& frame, const fs::path& relative, const std::string& shown,
                 std::vector<fs::path>& out)
{
    const fs::path folder = frame.GetWorkFolder() / relative.parent_path();
    if (!ImporterFiles_IsInside(folder, frame.GetRealUserFolder()))
        return frame.Fail("the folder of \"" + shown + "\" lies outside the user folder (through a symbolic link): not used");
    const std::string pattern = relative.filename().string();
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        std::error_code entryError;
        if (it->is_regular_file(entryError) && CImporterMeshRoad::IsSource(it->path()) &&
            ImporterFiles_WildcardMatch(pattern.c_str(), it->path().filename().string().c_str()))
            out.push_back(relative.parent_path() / it->path().filename());
    }
    std::sort(out.begin(), out.end());
    if (out.empty())
        return frame.Fail("no source matches \"" + shown + "\" in the work folder");
    return true;
}

} // namespace

bool ImporterMesh_Run(const CImporterFrame& frame, const SImporterArgs& args)
{
    CImporterMeshRoad road(frame);
    fs::path relative;
    std::string shown;
    std::vector<fs::path> sources;
    if (!frame.ArgumentPath(args, "Mesh: no source given (TorvuImporter Mesh <source below the work folder>)",
                            relative, &shown) ||
        !ListSources(frame, relative, shown, sources) || !road.Start(args, false))
        return false;
    bool ok = true;
    for (const fs::path& source : sources)
    {
        std::vector<SImporterMeshFile> files;
        ok = road.Build(source, files) && road.Write(source, files) && ok;
    }
    return ok;
}
