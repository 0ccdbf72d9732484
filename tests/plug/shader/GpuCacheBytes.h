#pragma once
// Compile caches written by hand, word by word, as their chunks spell them:
// the chunk ids, versions, counts and fields in stored order, identifiers in
// their archive form (the table version 3 before the first one, a name's kind
// bits and text on first use, its kind bits and position + 1 afterwards).

#include "GoldenBytesTestSupport.h"

#include <string>
#include <utility>
#include <vector>

struct SCacheContextBytes
{
    std::vector<std::pair<std::string, std::string>> Defines;
    std::string Code;
    u16 Version = 0x0500;
    u32 Debug = 0;
};

class CCacheBytes
{
public:
    void Id(const std::string& name)
    {
        if (!IdsStarted)
            Word(Data, 3);
        IdsStarted = true;
        for (size_t k = 0; k < Names.size(); k++)
            if (Names[k] == name)
            {
                Word(Data, 0x40000000u | u32(k + 1));
                return;
            }
        Word(Data, 0x40000000u);
        String(Data, name.c_str());
        Names.push_back(name);
    }
    void Long(u64 value)
    {
        Word(Data, u32(value));
        Word(Data, u32(value >> 32));
    }
    void Short(u16 value)
    {
        Data.push_back(u8(value));
        Data.push_back(u8(value >> 8));
    }

    // Header chunk, version 8: one source, no versions, the includes by name.
    void Header(u32 format, u32 platform, const std::vector<std::string>& includes = {}, u32 cacheWord = 0x77)
    {
        Word(Data, 0x09053008);
        Word(Data, 8);
        Word(Data, format);
        Word(Data, platform);
        Word(Data, 0); // invalid
        Long(0x1122334455667788ull);
        Word(Data, 1);
        Long(1);
        Long(2);
        String(Data, "cache");
        Word(Data, 0); // versions
        Word(Data, u32(includes.size()));
        for (const std::string& include : includes)
        {
            String(Data, include.c_str());
            Long(9);
        }
        Word(Data, cacheWord);
    }

    // Contexts chunk at version (5 to 8): the contexts' defines one after the
    // other, their codes one after the other, the define names when version >= 7.
    // firstDefineShift moves every context's first define (a range outside
    // the table).
    void Contexts(u32 version, const std::vector<SCacheContextBytes>& contexts, u32 firstDefineShift = 0,
                  const std::vector<std::string>& oldIncludes = {})
    {
        Word(Data, 0x09053007);
        Word(Data, version);
        Word(Data, u32(contexts.size()));
        u32 define = 0;
        u32 offset = 0;
        for (size_t i = 0; i < contexts.size(); i++)
        {
            const SCacheContextBytes& c = contexts[i];
            Word(Data, define + firstDefineShift);
            Word(Data, u32(c.Defines.size()));
            Word(Data, offset);
            Word(Data, u32(c.Code.size()));
            if (version <= 5)
            {
                Word(Data, 0);
                Word(Data, 0);
            }
            Word(Data, 1); // flag
            Word(Data, c.Debug);
            Short(c.Version);
            Word(Data, 0x100 + u32(i)); // word 1
            Word(Data, 0x200 + u32(i)); // word 0
            if (version >= 8)
                Word(Data, 0); // record index: no record is ever stored
            define += u32(c.Defines.size());
            offset += u32(c.Code.size());
        }
        Word(Data, define);
        for (const SCacheContextBytes& c : contexts)
            for (const auto& [name, text] : c.Defines)
            {
                Id(name);
                String(Data, text.c_str());
            }
        Word(Data, offset);
        for (const SCacheContextBytes& c : contexts)
            Data.insert(Data.end(), c.Code.begin(), c.Code.end());
        if (version >= 7)
        {
            std::vector<std::string> names;
            for (const SCacheContextBytes& c : contexts)
                for (const auto& define : c.Defines)
                    if (std::find(names.begin(), names.end(), define.first) == names.end())
                        names.push_back(define.first);
            Word(Data, u32(names.size()));
            for (const std::string& name : names)
                Id(name);
        }
        if (version <= 5)
        {
            Word(Data, u32(oldIncludes.size()));
            for (const std::string& include : oldIncludes)
            {
                String(Data, include.c_str());
                Long(5);
            }
        }
    }

    void End() { Word(Data, 0xFACADE01u); }

    // The whole object file: version 6, binary, nothing compressed, no header
    // chunks, one nod, no external references, then the chunk stream.
    std::string File() const
    {
        Bytes file = {'H', 'V', 'K', 6, 0, 'B', 'U', 'U', 'R'};
        Word(file, 0x09053000);
        Word(file, 0);
        Word(file, 1);
        Word(file, 0);
        file.insert(file.end(), Data.begin(), Data.end());
        return std::string(file.begin(), file.end());
    }

    Bytes Data;

private:
    bool IdsStarted = false;
    std::vector<std::string> Names;
};
