/*
 * Collects the addresses of pointers that hold offsets and a running byte total, then rebases them
 * all on one allocation; Commit keeps its records, so Clear must come before the object takes
 * another layout.
 */
#include "FastPtrStack.h"

#include "ClassicMem.h"

#include <cstdint>
#include <cstring>

bool CFastPtrStack::Push(void* pointerAddress, u32 size)
{
    // Subtracting keeps the test itself from wrapping: with Total at 0xFFFFFFF0, a size of 15 fits
    // and 16 is refused.
    if (RecordCount >= MaxRecords || size > 0xFFFFFFFFu - Total)
        return false;
    Records[RecordCount++] = pointerAddress;
    Total += size;
    return true;
}

void CFastPtrStack::Clear()
{
    Total = 0;
    RecordCount = 0;
}

void* CFastPtrStack::Commit(void** block)
{
    u8* const memory = Total ? static_cast<u8*>(ClassicMem_Alloc(Total)) : nullptr;
    if (Total)
    {
        for (u32 i = 0; i < RecordCount; i++)
        {
            // The recorded pointers are of any type; they are all plain addresses.
            void* value;
            std::memcpy(&value, Records[i], sizeof(value));
            value = memory ? memory + reinterpret_cast<std::uintptr_t>(value) : nullptr;
            std::memcpy(Records[i], &value, sizeof(value));
        }
    }
    if (block)
        *block = memory;
    return memory;
}
