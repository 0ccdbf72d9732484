#pragma once
// What the fuzz targets share: a check that stops the run where a property
// fails, the engines' start-up and the per-input reset of the name table, a
// read-failure hook that unwinds out of a half-read stream as the
// object-file loader's does, and an archive that carries nod and fid
// references as indexes into small tables of the target's own, as an
// object file carries them as indexes into its reference table.

#include "ClassicArchive.h"
#include "ClassicBufferMemory.h"
#include "ClassicMainThread.h"
#include "ClassicTypes.h"
#include "EngineStartSupport.h"
#include "MwId.h"
#include "MwMemberTable.h"
#include "MwNod.h"
#include "Plug.h"
#include "PlugEngine.h"
#include "PlugModel.h"
#include "PlugModelLodMesh.h"
#include "PlugModelMesh.h"
#include "PlugModelTree.h"
#include "PlugTreeGenerator.h"
#include "SystemEngineClasses.h"
#include "SystemFid.h"

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define TORVU_FUZZ_LEAK_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TORVU_FUZZ_LEAK_CHECKS 1
#endif
#endif
#ifdef TORVU_FUZZ_LEAK_CHECKS
extern "C" void __lsan_ignore_object(const void* p);
#endif

// A block that stays allocated by design (and what it reaches): the leak
// checker does not report it.
inline void Fuzz_ExpectLeak(const void* block)
{
#ifdef TORVU_FUZZ_LEAK_CHECKS
    __lsan_ignore_object(block);
#else
    (void)block;
#endif
}

// Names the failed check's place before stopping.
inline void FuzzCheck(bool condition, const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    if (condition)
        return;
    std::fprintf(stderr, "%s:%d: fuzz check failed\n", file, line);
    __builtin_trap();
}

// Once per run: the main thread, the identifier table and the classes of the
// system and plug engines.
inline void Fuzz_StartEngines()
{
    EngineStart_SystemAndPlugOnce();
}

// Once per run: the engines, then the nod registry and the member tables, for
// targets that keep one name table for the whole run.
inline void Fuzz_StartEnginesAndRegistry()
{
    static const bool started = [] {
        Fuzz_StartEngines();
        FuzzCheck(CMwNod::MwNod_StaticInit());
        FuzzCheck(MwMembers_StaticInit());
        return true;
    }();
    (void)started;
}

// Once per run: the main thread and only the classes a model reader makes
// (meshes, trees, levels of detail and their bases), for the readers that
// need no engine behind them; extra names classes of the target's own.
inline void Fuzz_StartModelClasses(std::initializer_list<CMwClassInfo*> extra = {})
{
    static const bool started = [extra] {
        ClassicMainThread_Begin(1);
        for (CMwClassInfo* info : {&CPlugModelMesh::ClassInfo, &CPlugModelTree::ClassInfo,
                                   &CPlugModelLodMesh::ClassInfo, &CPlug::ClassInfo,
                                   &CPlugTreeGenerator::ClassInfo, &CPlugModel::ClassInfo})
            CMwClassInfo_Register(info);
        for (CMwClassInfo* info : extra)
            CMwClassInfo_Register(info);
        return true;
    }();
    (void)started;
}

// A fresh name table (and registry start-up) before the first input and
// whenever the names of earlier inputs have grown the table past a few pages,
// so that a long run never fills it. (A reset for each input took longer than
// most reads.)
inline void Fuzz_ResetNames()
{
    static bool started = false;
    if (started && CMwId_GetPagesMade() < 4 && CMwId_GetStoreSize() < 8 * CMwId_StoreReserve)
        return;
    started = true;
    CMwNod_StaticShutdown();
    CMwId::StaticShutdown();
    CMwId::StaticInit();
    FuzzCheck(CMwNod::MwNod_StaticInit());
}

// A nod of the class, made through the registry and held once by the caller.
inline CMwNod* Fuzz_Create(u32 classId)
{
    CMwNod* nod = CMwNod_CreateByClassId(classId);
    FuzzCheck(nod != nullptr);
    nod->AddRef();
    return nod;
}

// A nod the target made itself and deletes when it goes out of scope.
using TFuzzOwnedNod = std::unique_ptr<CMwNod, void (*)(CMwNod*)>;

inline TFuzzOwnedNod Fuzz_Own(CMwNod* nod)
{
    return {nod, [](CMwNod* n) { n->Delete(1); }};
}

struct SFuzzReadFailed
{
};

inline u32 Fuzz_ThrowOnReadFailure()
{
    throw SFuzzReadFailed();
}

// While it lives, a failed read throws, as it does in an object-file load
// (with throwing false, reads fail the plain way); then the previous hook is back.
class CFuzzThrowingReads
{
public:
    explicit CFuzzThrowingReads(bool throwing = true)
        : Previous(ClassicArchive_SetReadFailureHook(throwing ? Fuzz_ThrowOnReadFailure : nullptr))
    {
    }
    ~CFuzzThrowingReads() { ClassicArchive_SetReadFailureHook(Previous); }
    CFuzzThrowingReads(const CFuzzThrowingReads&) = delete;
    CFuzzThrowingReads& operator=(const CFuzzThrowingReads&) = delete;

private:
    ClassicArchiveReadFailureHook Previous;
};

// An archive whose references all read as null and are written as
// 0xFFFFFFFF, for targets that give their streams nothing to refer to.
class CFuzzNullRefArchive : public CClassicArchive
{
public:
    void DoNodPtr(CMwNod** nod) override
    {
        u32 value = 0xFFFFFFFFu;
        DoNat32(&value);
        if (!IsWriting)
            *nod = nullptr;
    }
};

// What a target's streams may refer to, by index: nods and files it holds.
struct SFuzzKnownRefs
{
    std::vector<CMwNod*> Nods;
    std::vector<CSystemFid*> Fids;
};

// What most chunk targets give their streams to refer to: a plain nod and a
// nod of TOther, held by the target so that the readers never free them, and
// two files.
template <class TOther>
struct SFuzzPlainAndOther
{
    SFuzzPlainAndOther()
    {
        Plain.AddRef();
        Other.AddRef();
    }

    SFuzzKnownRefs Known() { return {{&Plain, &Other}, {&FidA, &FidB}}; }
    // True when no reader kept or dropped a reference to them.
    bool HeldOnce() const { return Plain.RefCount == 1 && Other.RefCount == 1; }

    CPlug Plain;
    TOther Other;
    CSystemFid FidA;
    CSystemFid FidB;
};

class CFuzzRefArchive : public CClassicArchive
{
public:
    void DoNodPtr(CMwNod** nod) override { DoRef(Nods, nod); }
    void DoFid(CSystemFid** fid) override { DoRef(Fids, fid); }

    // Room for the known references of any target; unused slots stay null.
    static constexpr u32 TableSize = 8;
    CMwNod* Nods[TableSize] = {};
    CSystemFid* Fids[TableSize] = {};

    // The target's known nods and files, in table order.
    void Attach(const SFuzzKnownRefs& known)
    {
        FuzzCheck(known.Nods.size() <= TableSize && known.Fids.size() <= TableSize);
        for (u32 i = 0; i < known.Nods.size(); i++)
            Nods[i] = known.Nods[i];
        for (u32 i = 0; i < known.Fids.size(); i++)
            Fids[i] = known.Fids[i];
    }

private:
    // A reference outside the table is written as 0xFFFFFFFF and read as null.
    template <class T>
    void DoRef(T* const (&table)[TableSize], T** ref)
    {
        if (IsWriting)
        {
            u32 index = 0xFFFFFFFFu;
            for (u32 i = 0; i < TableSize; i++)
                if (*ref && *ref == table[i])
                    index = i;
            WriteNat32(index);
            return;
        }
        u32 index = 0xFFFFFFFFu;
        ReadNat32(&index);
        *ref = index < TableSize ? table[index] : nullptr;
    }
};

// A chunk stream read into nod (anything with Archive(CClassicArchive*)) from
// a copy of bytes, through archive as the caller set it up (form, reference
// tables). The answer tells how the read ended: 0 whole, 1 failed, 2 the
// read-failure hook unwound out of it. The archive is left without a buffer.
template <class TNod>
u32 Fuzz_ReadStatus(TNod& nod, const std::vector<u8>& bytes, CClassicArchive& archive)
{
    std::vector<u8> copy = bytes;
    CClassicBufferMemory memory;
    memory.AttachData(copy.empty() ? nullptr : copy.data(), u32(copy.size()));
    archive.AttachBuffer(&memory);
    u32 status = 2;
    try
    {
        status = nod.Archive(&archive) == 0 ? 0 : 1;
    }
    catch (const SFuzzReadFailed&)
    {
        status = 2;
    }
    FuzzCheck(archive.Buffer == &memory);
    FuzzCheck(memory.Position <= memory.Size);
    archive.AttachBuffer(nullptr);
    return status;
}

// True when the read ended whole.
template <class TNod>
bool Fuzz_ReadFrom(TNod& nod, const std::vector<u8>& bytes, CClassicArchive& archive)
{
    return Fuzz_ReadStatus(nod, bytes, archive) == 0;
}

// Nod's chunk stream written through archive (set up by the caller but for
// its direction); with mustSucceed, a failed write stops the run.
template <class TNod>
std::vector<u8> Fuzz_WriteOut(TNod& nod, CClassicArchive& archive, bool mustSucceed = true)
{
    CClassicBufferMemory memory;
    archive.AttachBuffer(&memory);
    archive.IsWriting = 1;
    const bool written = nod.Archive(&archive) == 0;
    FuzzCheck(written || !mustSucceed);
    archive.AttachBuffer(nullptr);
    return std::vector<u8>(memory.Data, memory.Data + memory.Size);
}

// Nod's chunk stream read from bytes with the known references in the table.
template <class TNod>
bool Fuzz_ReadWithRefs(TNod& nod, const std::vector<u8>& bytes, const SFuzzKnownRefs& known)
{
    CFuzzRefArchive archive;
    archive.Attach(known);
    return Fuzz_ReadFrom(nod, bytes, archive);
}

// Nod's chunk stream written with the known references in the table; with
// mustSucceed, a failed write stops the run.
template <class TNod>
std::vector<u8> Fuzz_WriteWithRefs(TNod& nod, const SFuzzKnownRefs& known, bool mustSucceed = true)
{
    CFuzzRefArchive archive;
    archive.Attach(known);
    return Fuzz_WriteOut(nod, archive, mustSucceed);
}

// Nod's chunk stream written with the known references in the table and the
// loaded-only fields filtered out, as a saved file has them; a failed write
// stops the run.
template <class TNod>
std::vector<u8> Fuzz_WriteFiltered(TNod& nod, const SFuzzKnownRefs& known = {})
{
    CFuzzRefArchive archive;
    archive.FilterR = 1;
    archive.Attach(known);
    return Fuzz_WriteOut(nod, archive);
}

// Reads and writes through an archive of its own each time, of a kind that
// needs no set-up; a failed write does not stop the run (what it wrote is
// compared all the same).
template <class TArchive>
bool Fuzz_ReadFresh(CMwNod& nod, const std::vector<u8>& bytes)
{
    TArchive archive;
    return Fuzz_ReadFrom(nod, bytes, archive);
}

template <class TArchive>
std::vector<u8> Fuzz_WriteFresh(CMwNod& nod)
{
    TArchive archive;
    return Fuzz_WriteOut(nod, archive, false);
}

// A stream read into a fresh nod with failed reads throwing; when it reads
// whole, what it writes must read back whole and, with sameBytes, write again
// to the same bytes. make gives an owner of a fresh nod; read answers true
// when the read ended whole.
template <class TMake, class TRead, class TWrite>
void Fuzz_CheckWholeRoundTrip(const std::vector<u8>& stream, TMake make, TRead read, TWrite write,
                              bool sameBytes = true)
{
    const CFuzzThrowingReads throwing;
    auto nod = make();
    if (!read(*nod, stream))
        return;
    const std::vector<u8> written = write(*nod);
    auto back = make();
    FuzzCheck(read(*back, written));
    FuzzCheck(!sameBytes || write(*back) == written);
}

// A stream read into a fresh nod, written, read back and written again: the
// written form must read whole and be stable from its second write on (a read
// cut short may keep what a write would filter). create makes a nod with one
// reference; read and write are the target's own over its archives.
template <class TCreate, class TRead, class TWrite>
void Fuzz_CheckStableRoundTrip(const std::vector<u8>& stream, TCreate create, TRead read, TWrite write)
{
    const CFuzzThrowingReads throwing;
    auto* nod = create();
    read(*nod, stream);
    const std::vector<u8> written = write(*nod);
    auto* back = create();
    FuzzCheck(read(*back, written));
    const std::vector<u8> again = write(*back);
    auto* backAgain = create();
    FuzzCheck(read(*backAgain, again));
    FuzzCheck(write(*backAgain) == again);
    nod->Release();
    back->Release();
    backAgain->Release();
}

// The stable round trip of a nod of the class, made through the registry,
// read with the known references and written filtered as a saved file is;
// read replaces the plain read where a target checks what was read.
inline void Fuzz_CheckStableRoundTripOf(u32 classId, const std::vector<u8>& stream, const SFuzzKnownRefs& known,
                                        bool (*read)(CMwNod&, const std::vector<u8>&,
                                                     const SFuzzKnownRefs&) = Fuzz_ReadWithRefs<CMwNod>)
{
    Fuzz_CheckStableRoundTrip(
        stream, [&] { return Fuzz_Create(classId); },
        [&](CMwNod& nod, const std::vector<u8>& bytes) { return read(nod, bytes, known); },
        [&](CMwNod& nod) { return Fuzz_WriteFiltered(nod, known); });
}

// The input of a target over several classes: its first byte picks one of
// classIds, the rest is that class's chunk stream, read with a plain nod and a
// TOther as references and written back stably; each reference must come
// back held once.
template <class TOther, std::size_t N>
int Fuzz_OneClassRoundTrip(const u32 (&classIds)[N], const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > 0x100000)
        return 0;
    const u32 classId = classIds[data[0] % N];
    const std::vector<u8> stream(data + 1, data + size);
    SFuzzPlainAndOther<TOther> refs;
    Fuzz_CheckStableRoundTripOf(classId, stream, refs.Known());
    FuzzCheck(refs.HeldOnce());
    return 0;
}

// Nods a target holds for the whole run as what its streams may refer to.
// Every input must leave each of them with the references it had before: a
// reader that kept one, or dropped one it did not own, unbalances it.
class CFuzzHeldNods
{
public:
    explicit CFuzzHeldNods(std::initializer_list<CMwNod*> nods) : Nods(nods)
    {
        for (CMwNod* nod : Nods)
            nod->AddRef();
        for (CMwNod* nod : Nods)
            Counts.push_back(nod->RefCount);
    }

    SFuzzKnownRefs Known() const { return {Nods, {}}; }
    bool Balanced() const
    {
        for (std::size_t i = 0; i < Nods.size(); i++)
            if (Nods[i]->RefCount != Counts[i])
                return false;
        return true;
    }

private:
    std::vector<CMwNod*> Nods;
    std::vector<u32> Counts;
};

// The input of a target over several classes with nods of its own to refer
// to: its first byte picks one of classes, the rest is that class's chunk
// stream, read with the held nods as references (then given to check, which
// tests what the target's classes promise), and written back stably. makeHeld
// makes the held nods once, after the engines started; each input must leave
// them balanced.
template <std::size_t N, class TMakeHeld, class TCheck>
int Fuzz_HeldNodsRoundTrip(CMwClassInfo* const (&classes)[N], TMakeHeld makeHeld, TCheck check,
                           const std::uint8_t* data, std::size_t size)
{
    Fuzz_StartEngines();
    if (size == 0 || size > 0x100000)
        return 0;
    Fuzz_ResetNames();
    static CFuzzHeldNods* const held = makeHeld();
    const SFuzzKnownRefs known = held->Known();
    CMwClassInfo* info = classes[data[0] % N];
    const std::vector<u8> stream(data + 1, data + size);
    Fuzz_CheckStableRoundTrip(
        stream,
        [&] {
            CMwNod* nod = info->Create();
            nod->AddRef();
            return nod;
        },
        [&](CMwNod& nod, const std::vector<u8>& bytes) {
            const bool whole = Fuzz_ReadWithRefs(nod, bytes, known);
            check(nod);
            return whole;
        },
        [&](CMwNod& nod) { return Fuzz_WriteFiltered(nod, known); });
    FuzzCheck(held->Balanced());
    return 0;
}
