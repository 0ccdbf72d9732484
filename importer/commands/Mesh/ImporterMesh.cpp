#include "ImporterMesh.h"

#include "ImporterFiles.h"
#include "ImporterFrame.h"
#include "ImporterMeshRoad.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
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

// Sources whose outputs would be the same files to the game: the same name
// but for its ending or the letter case ("Crate.dae" and "crate.dae", or
// "Crate.fbx"). Neither is imported (which one the outputs should hold is not
// the importer's to choose), with one line naming both.
bool RefuseCollisions(const CImporterFrame& frame, std::vector<fs::path>& sources)
{
    // The sources in the order of their outputs' names, so that those of one
    // name follow each other: a folder of thousands is sorted once.
    std::vector<std::pair<std::string, size_t>> byOutput;
    for (size_t i = 0; i < sources.size(); i++)
        byOutput.push_back({ImporterFiles_Lower(sources[i].stem().string()), i});
    std::sort(byOutput.begin(), byOutput.end());
    std::vector<bool> refused(sources.size(), false);
    bool ok = true;
    for (size_t at = 1; at < byOutput.size(); at++)
    {
        if (byOutput[at].first != byOutput[at - 1].first)
            continue;
        const fs::path& first = sources[byOutput[at - 1].second];
        const fs::path& second = sources[byOutput[at].second];
        ok = frame.Fail(ImporterFiles_EnginePath(first) + " and " + ImporterFiles_EnginePath(second) +
                        " give the same outputs (" + ImporterFiles_EnginePath(first.parent_path() / first.stem()) +
                        ".Mesh.hvk ...): neither is imported");
        refused[byOutput[at - 1].second] = refused[byOutput[at].second] = true;
    }
    std::vector<fs::path> kept;
    for (size_t i = 0; i < sources.size(); i++)
        if (!refused[i])
            kept.push_back(sources[i]);
    sources.swap(kept);
    return ok;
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
        !ListSources(frame, relative, shown, sources) || !road.Start(false))
        return false;
    bool ok = RefuseCollisions(frame, sources);
    for (const fs::path& source : sources)
    {
        std::vector<SImporterMeshFile> files;
        ok = road.Build(source, files) && road.Write(source, files) && ok;
    }
    return ok;
}
