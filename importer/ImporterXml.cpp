/*
 * Compares an element's attributes with a list of known names, letter case included, so "name"
 * does not pass for "Name"; the names handed back point into the XML document and last only as
 * long as it does.
 */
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

// An empty result means that every attribute is known.
std::vector<const char*> ImporterXml_UnknownAttributes(const tinyxml2::XMLElement* element,
                                                       std::initializer_list<const char*> known)
{
    std::vector<const char*> unknown;
    for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next())
        if (std::none_of(known.begin(), known.end(), [&](const char* k) { return std::strcmp(k, a->Name()) == 0; }))
            unknown.push_back(a->Name());
    return unknown;
}
