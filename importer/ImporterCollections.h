#pragma once
// The collection a content maker names (the Mesh command's "/Collection", an
// item description's "Collection"): one of the known collections, written
// exactly as the table writes it.

#include <string>

class CMwId;

// The collection's identifier, or null with *why naming the known ones.
const CMwId* ImporterCollections_Find(const std::string& name, std::string* why);
