#include "ClassicRandom.h"

#include "ClassicMd5.h"
#include "ClassicTimer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace
{
// The C library's generator keeps its state per thread; so does ours.
thread_local u32 RandState = 1;

// Mixed into the clock seed of the last-resort byte generator.
constexpr u32 TimerSeedConstant = 0x2545F491;

u32 NextCallerState(u32* state)
{
    *state = (1103515245u * *state + 12345u) & 0x7FFFFFFF;
    return *state;
}

// lo + ((hi - lo + 1) x value) >> 15 with a 15-bit value: in [lo, hi] for
// lo <= hi. The width is taken in 64 bits so the full s32 range does not
// overflow.
s32 MapInt(u32 value15, s32 lo, s32 hi)
{
    const s64 width = s64(hi) - s64(lo) + 1;
    return s32(s64(lo) + ((width * s64(value15)) >> 15));
}

// value / 32767 x (hi - lo) + lo, kept inside the bounds that rounding of the
// last step could otherwise overshoot by one unit.
f32 MapReal(u32 value15, f32 lo, f32 hi)
{
    const f32 unit = f32(value15) / 32767.0f;
    f32 result = unit * (hi - lo) + lo;
    const f32 low = std::min(lo, hi);
    const f32 high = std::max(lo, hi);
    if (result < low)
        result = low;
    if (result > high)
        result = high;
    return result;
}

bool FillFromGetrandom(u8* out, u32 length)
{
    u32 done = 0;
    while (done < length)
    {
        const ssize_t got = getrandom(out + done, length - done, 0);
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += u32(got);
    }
    return true;
}

bool FillFromUrandom(u8* out, u32 length)
{
    const int file = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    u32 done = 0;
    while (done < length)
    {
        const ssize_t got = read(file, out + done, length - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += u32(got);
    }
    close(file);
    return done == length;
}

u32 TimerSeed()
{
    u64 ticks = 0;
    ClassicTimer_GetTicks(&ticks);
    const u32 low = u32(ticks);
    const u32 high = u32(ticks >> 32);
    return ((high << 8) | (low >> 24)) ^ low ^ TimerSeedConstant;
}
} // namespace

void ClassicRandom_Seed(u32 seed)
{
    RandState = seed;
}

u32 ClassicRandom_Rand()
{
    RandState = RandState * 214013u + 2531011u;
    return (RandState >> 16) & 0x7FFF;
}

u32 Classic_RandomNat32()
{
    u32 value = 0;
    for (u32 i = 0; i < 4; ++i)
        value = (value << 8) | ((ClassicRandom_Rand() / 128) & 0xFF);
    return value;
}

s32 GmRandom_Int(u32* state, s32 lo, s32 hi)
{
    return MapInt(NextCallerState(state) >> 16, lo, hi);
}

f32 GmRandom_Real(u32* state, f32 lo, f32 hi)
{
    return MapReal(NextCallerState(state) >> 16, lo, hi);
}

s32 GmRandom_IntC(s32 lo, s32 hi)
{
    return MapInt(ClassicRandom_Rand(), lo, hi);
}

f32 GmRandom_RealC(f32 lo, f32 hi)
{
    return MapReal(ClassicRandom_Rand(), lo, hi);
}

void ClassicRandom_FillBytes(void* out, u32 length)
{
    if (out == nullptr || length == 0)
        return;
    u8* bytes = static_cast<u8*>(out);
    if (FillFromGetrandom(bytes, length) || FillFromUrandom(bytes, length))
        return;
    ClassicRandom_FillBytesFromSeed(bytes, length, TimerSeed());
}

void ClassicRandom_FillBytesFromSeed(void* out, u32 length, u32 seed)
{
    if (out == nullptr)
        return;
    u8* bytes = static_cast<u8*>(out);
    u32 state = seed;
    for (u32 done = 0; done < length;)
    {
        u8 block[32];
        for (u8& b : block)
            b = u8(NextCallerState(&state) >> 23);
        u8 digest[16] = {};
        ClassicMd5_Compute(block, sizeof(block), digest);
        const u32 take = std::min<u32>(16, length - done);
        std::memcpy(bytes + done, digest, take);
        done += take;
    }
}
