/*
 * Moves an atmosphere record to or from XML through one set of calls for both directions: a null
 * document means read, a given one means write. SAtmoXml carries the document, the report and the
 * record, and its group methods tie element and attribute names to word indices of the record.
 * Child hands a null parent on as a null child, and the value methods do nothing for a null
 * element, so a missing branch leaves its words as they were. The indices must match the record's
 * layout, since the numeric ones are not checked against the names here.
 */
#include "PlugAtmoParamsXml.h"

#include "FastString.h"
#include "GmVec.h"
#include "SystemXml.h"

#include <cfloat>
#include <cstdio>

namespace
{

// Stands for "no limit" on its side of a range.
constexpr f32 Big = FLT_MAX;

// The field's current value goes out when writing; a read stores only a
// value that was read (the layer leaves it untouched otherwise).
struct SAtmoXml
{
    // Null while reading; this is the test for the direction throughout.
    tinyxml2::XMLDocument* Document;
    SystemXmlReadContext* Report;
    SPlugAtmoParams& Params;

    // The layer works directly on the record's word, so nothing has to be copied back as it is for
    // colours.
    void Real(tinyxml2::XMLElement* elem, const char* name, u32 word, f32 min = -Big, f32 max = Big)
    {
        if (elem)
            SystemXml_ArchiveReal(Document, elem, name, &Params.At(word), Report, min, max);
    }

    // Colour words first..first+2 with the intensity at word intensity.
    void HdrColor(tinyxml2::XMLElement* elem, const char* name, const char* intensityName, u32 first,
                  u32 intensity)
    {
        if (!elem)
            return;
        // The layer wants a vector and the record holds loose words, so locals stand between. They
        // are copied back only after a successful read, which keeps all four words unchanged on a
        // failure.
        GmVec3 colour = {Params.At(first), Params.At(first + 1), Params.At(first + 2)};
        f32 scale = Params.At(intensity);
        if (SystemXml_ArchiveColorHdr(Document, elem, name, &colour, &scale, Report, intensityName) &&
            !Document)
            StoreColor(first, colour, &Params.At(intensity), scale);
    }

    // Takes a pointer to three adjacent reals instead of an index, so that it serves the record's
    // words and a fog matter's colour alike.
    void Color(tinyxml2::XMLElement* elem, const char* name, f32* words)
    {
        if (!elem)
            return;
        GmVec3 colour = {words[0], words[1], words[2]};
        if (SystemXml_ArchiveColor(Document, elem, name, &colour, Report) && !Document)
        {
            words[0] = colour.x;
            words[1] = colour.y;
            words[2] = colour.z;
        }
    }

    void StoreColor(u32 first, const GmVec3& colour, f32* intensity, f32 scale)
    {
        Params.At(first) = colour.x;
        Params.At(first + 1) = colour.y;
        Params.At(first + 2) = colour.z;
        *intensity = scale;
    }

    // Reading: the child (reported missing when the report asks); writing: a
    // new child.
    tinyxml2::XMLElement* Child(tinyxml2::XMLElement* elem, const char* name, bool reported = true)
    {
        if (!elem)
            return nullptr;
        return SystemXml_ArchiveChildElement(Document, elem, name, reported ? Report : nullptr, true);
    }

    // "Layer0" ... : the numbered children are optional.
    tinyxml2::XMLElement* NumberedChild(tinyxml2::XMLElement* elem, const char* base, u32 index)
    {
        // Room for the longest case here: "Matter" with ten digits and the terminator takes 17
        // bytes.
        char name[32];
        std::snprintf(name, sizeof(name), "%s%u", base, index);
        return Child(elem, name, false);
    }

    // Word 0 is the sun's own power. Each Atmo child then takes five words (power, scale, three of
    // colour), so the indices of Atmo2 are those of Atmo1 plus 5: 1 to 5, then 6 to 10.
    void HdrSun(tinyxml2::XMLElement* elem)
    {
        tinyxml2::XMLElement* sun = Child(elem, "HdrSun");
        Real(sun, "Power", 0);
        tinyxml2::XMLElement* atmo1 = Child(sun, "Atmo1");
        Real(atmo1, "Power", 1);
        HdrColor(atmo1, "Color", "Scale", 3, 2);
        tinyxml2::XMLElement* atmo2 = Child(sun, "Atmo2");
        Real(atmo2, "Power", 6);
        HdrColor(atmo2, "Color", "Scale", 8, 7);
    }

    void Clouds(tinyxml2::XMLElement* elem)
    {
        tinyxml2::XMLElement* clouds = Child(elem, "Clouds");
        if (!clouds)
            return;
        HdrColor(clouds, "MinRgb", "MinRgbX", 18, 21);
        HdrColor(clouds, "MaxRgb", "MaxRgbX", 22, 25);
        Real(clouds, "GodLightIntens", 17, 0.0f, Big);
        Real(clouds, "SunThroughIntens", 34, 0.0f, Big);
        tinyxml2::XMLElement* edge = Child(clouds, "EdgeLight");
        // Powers are words 11 to 13 and scales 14 to 16, so layer 2 uses 13 and 16. A fourth layer
        // would run into the first scale and into word 17, the god light.
        for (u32 i = 0; edge && i < 3; i++)
        {
            tinyxml2::XMLElement* layer = NumberedChild(edge, "Layer", i);
            Real(layer, "Power", 11 + i);
            Real(layer, "Scale", 14 + i, 0.0f, Big);
        }
        LightDirs(clouds);
    }

    void LightDirs(tinyxml2::XMLElement* clouds)
    {
        f32* front = &Params.At(PlugAtmo_LDirFront);
        f32* back = &Params.At(PlugAtmo_LDirBack);
        // Tried only when reading, because Child would create a "LightDir" element when writing.
        if (!Document)
        {
            // One "LightDir" stands for both directions.
            if (tinyxml2::XMLElement* both = Child(clouds, "LightDir", false))
            {
                // An attribute missing here keeps the front's earlier value, and the copy below
                // then gives that value to the back as well.
                SPlugAtmoParams_ArchiveLightDir(nullptr, both, front, Report);
                for (u32 i = 0; i < PlugAtmo_LightDirWords; i++)
                    back[i] = front[i];
                // With "LightDir" present, "LDirFront" and "LDirBack" are not looked at.
                return;
            }
        }
        if (tinyxml2::XMLElement* e = Child(clouds, "LDirFront"))
            SPlugAtmoParams_ArchiveLightDir(Document, e, front, Report);
        if (tinyxml2::XMLElement* e = Child(clouds, "LDirBack"))
            SPlugAtmoParams_ArchiveLightDir(Document, e, back, Report);
    }

    void CloudsX2AndVortex(tinyxml2::XMLElement* elem)
    {
        tinyxml2::XMLElement* x2 = Child(elem, "CloudsX2");
        HdrColor(x2, "MinRgb", "MinRgbX", 36, 39);
        HdrColor(x2, "MaxRgb", "MaxRgbX", 40, 43);
        tinyxml2::XMLElement* vortex = Child(elem, "CloudsVortex");
        Color(vortex, "MinRgb", &Params.At(44));
        Color(vortex, "MaxRgb", &Params.At(47));
    }

    void FogMatters(tinyxml2::XMLElement* elem)
    {
        tinyxml2::XMLElement* fog = Child(elem, "FogMatter");
        if (!fog)
            return;
        SystemXml_ArchiveNat(Document, fog, "Count", &Params.FogMatterCount, Report, 0,
                             SPlugAtmoParams::FogMatterMax);
        // A missing or unreadable "Count" leaves the earlier value in place, so the bound is
        // applied again before the count indexes FogMatter.
        if (Params.FogMatterCount > SPlugAtmoParams::FogMatterMax)
            Params.FogMatterCount = SPlugAtmoParams::FogMatterMax;
        for (u32 i = 0; i < Params.FogMatterCount; i++)
        {
            // When reading, a missing matter keeps its earlier contents and the ones after it are
            // still read.
            tinyxml2::XMLElement* matter = NumberedChild(fog, "Matter", i);
            if (!matter)
                continue;
            SPlugAtmoFogMatter& m = Params.FogMatter[i];
            SystemXml_ArchiveId(Document, matter, "Id", &m.Id, Report);
            SystemXml_ArchiveReal(Document, matter, "Density", &m.Density, Report, 0.0f, 1.0f);
            Color(matter, "Color", m.Color);
        }
    }
};

} // namespace

void SPlugAtmoParams_ArchiveXml(tinyxml2::XMLDocument* document, tinyxml2::XMLElement* element,
                                SPlugAtmoParams& params, SystemXmlReadContext* report)
{
    if (!element)
        return;
    SAtmoXml xml{document, report, params};
    xml.Real(element, "MoonHdrScale", 35);
    xml.Real(element, "FxDqSelfIllumScaleGamePlay", 50);
    xml.HdrSun(element);
    xml.Clouds(element);
    xml.CloudsX2AndVortex(element);
    xml.FogMatters(element);
}

void SPlugAtmoParams_ArchiveLightDir(tinyxml2::XMLDocument* document, tinyxml2::XMLElement* element,
                                     f32* lightDir, SystemXmlReadContext* report)
{
    struct SAttribute
    {
        const char* Name;
        f32 Min;
    };
    // Row order is word order: row i fills lightDir[i], so moving a row changes which word its
    // name reaches. Dots run from -1 to 1 and intensities from 0 to 1; a "Front_Intens" of 1.5 is
    // read as 1.
    static constexpr SAttribute Attributes[PlugAtmo_LightDirWords] = {
        {"Back_Dot", -1.0f}, {"Back_Intens", 0.0f}, {"Front_Dot", -1.0f}, {"Front_Intens", 0.0f}};
    if (!element)
        return;
    for (u32 i = 0; i < PlugAtmo_LightDirWords; i++)
        SystemXml_ArchiveReal(document, element, Attributes[i].Name, &lightDir[i], report, Attributes[i].Min, 1.0f);
}
