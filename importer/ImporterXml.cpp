#include "ImporterXml.h"

#include <algorithm>
#include <cstring>

const char* ImporterXml_UnknownAttribute(const tinyxml2::XMLElement* element, std::initializer_list<const char*> known)
{
    for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next())
        if (std::none_of(known.begin(), known.end(), [&](const char* k) { return std::strcmp(k, a->Name()) == 0; }))
            return a->Name();
    return nullptr;
}
