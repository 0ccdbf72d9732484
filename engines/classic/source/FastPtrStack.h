#pragma once
// CFastPtrStack: lays several arrays out in one allocation. For each array the
// caller sets the array's items pointer to the current total (an offset, held
// in the pointer), pushes the address of that pointer with the array's byte
// size, and after the last push calls Commit, which allocates the total in one
// block and turns every recorded offset into an address inside it:
//
//     CFastPtrStack stack;
//     positions = (GmVec3*)(uintptr_t)stack.Total; stack.Push(&positions, n * 12);
//     indices = (u32*)(uintptr_t)stack.Total;      stack.Push(&indices, m * 4);
//     void* block; stack.Commit(&block);           // the caller frees block (ClassicMem_Free)
//
// The block belongs to the caller. At most 32 arrays per layout.

#include "ClassicTypes.h"

class CFastPtrStack
{
public:
    static constexpr u32 MaxRecords = 32;

    // Adds size to the total and records pointerAddress (the address of a
    // pointer variable). False, with nothing recorded, past 32 records or when
    // the total would pass 32 bits.
    bool Push(void* pointerAddress, u32 size);
    // Forgets the layout: total 0, no records.
    void Clear();
    // Allocates the total in one block, adds its address to each recorded
    // pointer and answers the block (also stored in *block when given). Null
    // when the total is 0; also null when the block cannot be had, and then every
    // recorded pointer is set to null rather than left holding an offset.
    void* Commit(void** block);

    // Fields, in order.
    u32 Total = 0;
    void* Records[MaxRecords] = {};
    u32 RecordCount = 0;
};
