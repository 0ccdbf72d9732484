// Counts read from object files, over every class the program's registry
// creates: a huge count put in place of any value of a file (a list's count
// among them) takes little memory, in the binary and in the text form: 2^31,
// and 2^28 - 1, the largest the arrays' own limit lets through, which only the
// bound by the bytes left refuses. The files are a fresh nod of each class,
// whose lists are empty, and the seeds of the object-file fuzz target (a mesh,
// a shape, an item, an animation file, a font), whose lists hold items; each is
// saved with a stored body so that every value of it lies open.
//
// What a load takes is measured through the sanitizer's allocation hooks (every
// block, nods included); without a sanitizer the test has no measure and
// skips. The loads run in a child process, which a load past its budget ends
// at once with a line naming the class, the form and the place (rather than
// running on for minutes); the next child goes on after it.
#include "ClassicBufferMemory.h"
#include "ClassicMainThread.h"
#include "ImporterEngines.h"
#include "MwClassInfo.h"
#include "MwEngineMain.h"
#include "MwId.h"
#include "MwNod.h"
#include "SystemArchiveNod.h"
#include "SystemEngine.h"
#include "SystemFids.h"
#include "SystemObjectFileFormat.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define TORVU_COUNTS_MEASURED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TORVU_COUNTS_MEASURED 1
#endif
#endif

#ifdef TORVU_COUNTS_MEASURED
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace fs = std::filesystem;

namespace
{

// What one load may take: far beyond what a file of these sizes needs, far
// below what a count of 2^31 makes.
constexpr size_t LoadBudgetBytes = 32u << 20;

// The load being measured: the bytes it asked for so far, what it is, and
// where the line that names it goes.
std::atomic<bool> Measuring{false};
std::atomic<size_t> BytesTaken{0};
char Current[256] = "";
int ReportFd = 2;

#ifdef TORVU_COUNTS_MEASURED
void OnMalloc(const volatile void*, size_t size)
{
    if (!Measuring.load(std::memory_order_relaxed))
        return;
    if (BytesTaken.fetch_add(size, std::memory_order_relaxed) + size <= LoadBudgetBytes)
        return;
    Measuring = false;
    char line[400];
    const int length = std::snprintf(line, sizeof(line), "%s: the load took more than %zu bytes\n", Current,
                                     LoadBudgetBytes);
    if (length > 0)
        (void)!write(ReportFd, line, size_t(length));
    _exit(3);
}

void OnFree(const volatile void*)
{
}
#endif

class CCountsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ClassicMainThread_Begin(1);
        CMwId::StaticInit();
        ASSERT_TRUE(ImporterEngines_StaticInit());
        Main = new CMwEngineMain();
        Main->AddRef();
        ASSERT_TRUE(ImporterEngines_Register(Main));
        CSystemEngine* engine = SystemEngine_Get();
        ASSERT_NE(engine, nullptr);
        const u16 path[] = {':', 't', 'e', 'm', 'p', ':', '\\', 'G', 'a', 'm', 'e', 'D', 'a', 't', 'a', '\\'};
        engine->SetGameDataFolder(
            engine->CreateFolderByPath(nullptr, CFastStringIntView(path, u32(sizeof(path) / sizeof(path[0])))));
#ifdef TORVU_COUNTS_MEASURED
        __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
#endif
    }
    void TearDown() override
    {
        Main->Shutdown();
        Main->Release();
        ImporterEngines_StaticShutdown();
        CMwNod_StaticShutdown();
        CMwId::StaticShutdown();
        ClassicMainThread_End();
    }

    CMwEngineMain* Main = nullptr;
};

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CCountsEnvironment());

using Bytes = std::vector<u8>;

CSystemFids* GameDataFolder()
{
    return SystemEngine_Get()->GetGameDataFolder();
}

// The image loaded into a new nod and let go again; false when it fails.
bool LoadAndLetGo(const Bytes& image)
{
    Bytes copy = image;
    CClassicBufferMemory memory;
    memory.AttachData(copy.data(), u32(copy.size()));
    CMwNod* nod = nullptr;
    const bool loaded = SystemArchiveNod_LoadFromMemory(memory, &nod, true) && nod;
    if (loaded)
    {
        nod->AddRef();
        nod->Release();
    }
    GameDataFolder()->DeleteContents();
    return loaded;
}

Bytes Save(CMwNod* nod, u32 saveMode)
{
    CClassicBufferMemory memory;
    CSystemArchiveNod writer;
    const bool saved = writer.SaveToMemory(memory, nod, saveMode);
    SystemEngine_Get()->ReleaseMemoryFid(&memory);
    if (!saved)
        return {};
    return Bytes(memory.Data, memory.Data + memory.Size);
}

struct SImage
{
    std::string Name;
    Bytes File;
    bool Text = false;
};

// Both forms of the nod, with stored bodies; a form the nod cannot be saved
// in, or that does not load back whole, is left out (nothing to patch).
void AddImagesOf(CMwNod* nod, const std::string& name, std::vector<SImage>& images)
{
    for (const bool text : {false, true})
    {
        const Bytes file = Save(nod, SystemSaveMode_FilterR | (text ? SystemSaveMode_Text : 0));
        if (!file.empty() && LoadAndLetGo(file))
            images.push_back({name + (text ? " (text)" : " (binary)"), file, text});
    }
}

std::vector<SImage> Images()
{
    std::vector<SImage> images;
    for (CMwClassInfo* info = CMwClassInfo_GetRegistryHead(); info; info = info->NextInRegistry)
    {
        if (info->IsAbstract())
            continue;
        CMwNod* nod = CMwNod_CreateByClassId(info->ClassId);
        if (!nod)
            continue;
        nod->AddRef();
        AddImagesOf(nod, info->Name, images);
        nod->Release();
    }
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(TORVU_OBJECT_FILE_SEEDS, error))
    {
        std::ifstream in(entry.path(), std::ios::binary);
        Bytes seed{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        CClassicBufferMemory memory;
        memory.AttachData(seed.data(), u32(seed.size()));
        CMwNod* nod = nullptr;
        if (!SystemArchiveNod_LoadFromMemory(memory, &nod, true) || !nod)
            continue;
        nod->AddRef();
        AddImagesOf(nod, "seed " + entry.path().filename().string(), images);
        nod->Release();
        GameDataFolder()->DeleteContents();
    }
    return images;
}

// The places of a file's values: every byte offset with four bytes after it
// (binary), or every line (text; raw bytes between lines are patched too,
// which does no harm). The magic stays.
struct SPatch
{
    size_t At;
    size_t Length;
};

std::vector<SPatch> Places(const SImage& image)
{
    std::vector<SPatch> places;
    const size_t start = 3;
    if (!image.Text)
    {
        for (size_t at = start; at + 4 <= image.File.size(); at++)
            places.push_back({at, 4});
        return places;
    }
    size_t lineStart = start;
    for (size_t at = start; at + 1 < image.File.size(); at++)
        if (image.File[at] == '\r' && image.File[at + 1] == '\n')
        {
            places.push_back({lineStart, at - lineStart});
            lineStart = at + 2;
        }
    return places;
}

Bytes Patched(const SImage& image, const SPatch& patch, u32 count)
{
    Bytes file = image.File;
    if (!image.Text)
    {
        const u8 huge[4] = {u8(count), u8(count >> 8), u8(count >> 16), u8(count >> 24)};
        std::copy(huge, huge + 4, file.begin() + std::ptrdiff_t(patch.At));
        return file;
    }
    const std::string huge = std::to_string(count);
    file.erase(file.begin() + std::ptrdiff_t(patch.At), file.begin() + std::ptrdiff_t(patch.At + patch.Length));
    file.insert(file.begin() + std::ptrdiff_t(patch.At), huge.begin(), huge.end());
    return file;
}

// Every place of the image patched in turn with each count, each load
// measured; the first load past its budget ends the process.
void PatchAll(const SImage& image, u32 index, const std::vector<u32>& counts)
{
    for (u32 count : counts)
        for (const SPatch& patch : Places(image))
        {
            const Bytes file = Patched(image, patch, count);
            std::snprintf(Current, sizeof(Current), "%u\t%s, %u at byte %zu", index, image.Name.c_str(), count,
                          patch.At);
            BytesTaken = 0;
            Measuring = true;
            LoadAndLetGo(file);
            Measuring = false;
        }
}

// The images from first on patched in a child process, which ends at the
// first load past its budget: the line naming it (the image's index, a tab,
// what it was), or empty when every load kept within its budget.
std::string PatchInChild(const std::vector<SImage>& images, u32 first, const std::vector<u32>& counts)
{
    int report[2];
    if (pipe(report) != 0)
        return "0\tno pipe";
    const pid_t child = fork();
    if (child == 0)
    {
        close(report[0]);
        ReportFd = report[1];
        for (u32 i = first; i < images.size(); i++)
            PatchAll(images[i], i, counts);
        _exit(0);
    }
    close(report[1]);
    std::string line;
    char buffer[512];
    for (ssize_t n; (n = read(report[0], buffer, sizeof(buffer))) > 0;)
        line.append(buffer, size_t(n));
    close(report[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (line.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        line = std::to_string(images.size()) + "\tthe child ended with status " + std::to_string(status);
    return line;
}

} // namespace

TEST(ImporterObjectFileCountsTest, AHugeCountAnywhereTakesLittleInEveryClass)
{
#ifndef TORVU_COUNTS_MEASURED
    GTEST_SKIP() << "no sanitizer to measure the loads with";
#endif
    const std::vector<SImage> images = Images();
    ASSERT_GT(images.size(), 100u) << "too few classes saved and loaded back";
    // 2^31, and the largest count the arrays' own limit lets through.
    const std::vector<u32> counts = {0x80000000u, 0x0FFFFFFFu};
    // One child goes on from the image after each one past its budget, so
    // that every such image is named.
    for (u32 first = 0; first < images.size();)
    {
        const std::string failure = PatchInChild(images, first, counts);
        if (failure.empty())
            break;
        ADD_FAILURE() << failure.substr(failure.find('\t') + 1);
        first = u32(std::stoul(failure)) + 1;
    }
}
