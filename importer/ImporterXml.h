#pragma once
// What the importer's description readers share of their XML: a description
// names only the attributes its element takes, so that a misspelt one is an
// error rather than a default silently kept.

#include <tinyxml2.h>

#include <initializer_list>
#include <vector>

// The name of the element's first attribute that is not among known, or null.
const char* ImporterXml_UnknownAttribute(const tinyxml2::XMLElement* element,
                                         std::initializer_list<const char*> known);
// The names of all of the element's attributes that are not among known, in
// their order.
std::vector<const char*> ImporterXml_UnknownAttributes(const tinyxml2::XMLElement* element,
                                                       std::initializer_list<const char*> known);
