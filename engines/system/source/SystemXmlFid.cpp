// XML documents through file identifiers: the fid's loader opens a stream over
// the content, the buffer forms of SystemXmlDocument.cpp do the work, and the
// stream goes back to the loader.
#include "SystemXml.h"

#include "ClassicBuffer.h"
#include "FastString.h"
#include "SystemFid.h"
#include "SystemFidLoader.h"
#include "SystemFidLoaderFile.h"

using tinyxml2::XMLDocument;

namespace
{

CClassicBuffer* OpenContent(CSystemFid* fid, u32 mode)
{
    return fid && fid->Loader ? fid->Loader->Open(fid, mode, 0) : nullptr;
}

} // namespace

bool SystemXml_LoadFid(CSystemFid* fid, XMLDocument& doc, CFastString* errOut)
{
    CClassicBuffer* buffer = OpenContent(fid, SystemFidOpen_Read);
    if (!buffer)
    {
        if (errOut)
            errOut->Append("Failed to open xml file\r\n");
        return false;
    }
    const bool parsed = SystemXml_LoadBuffer(*buffer, doc, errOut);
    fid->Loader->Close(fid, buffer);
    return parsed;
}

bool SystemXml_ParseFid(CSystemFid* fid, XMLDocument& doc)
{
    CClassicBuffer* buffer = OpenContent(fid, SystemFidOpen_Read);
    if (!buffer)
        return false;
    const bool parsed = SystemXml_ParseBuffer(*buffer, doc);
    fid->Loader->Close(fid, buffer);
    return parsed;
}

bool SystemXml_SaveFid(const XMLDocument& doc, CSystemFid* fid, CFastString* errOut)
{
    CClassicBuffer* buffer = OpenContent(fid, SystemFidOpen_Write);
    if (!buffer)
    {
        if (errOut)
            errOut->Set("Failed to open buffer");
        return false;
    }
    // A disk file is written beside the target and moved over it when the
    // stream is closed; a failed write or move leaves the target as it was, and
    // only the close tells whether the move happened.
    CSystemFidLoader* loader = fid->Loader;
    const bool written = SystemXml_SaveBuffer(doc, *buffer, errOut);
    loader->Close(fid, buffer);
    if (written && loader == &LoaderFile && !SystemFidLoaderFile_GetLastCloseResult())
    {
        if (errOut)
            errOut->Set("Could not save .xml: the file could not be replaced");
        return false;
    }
    return written;
}
