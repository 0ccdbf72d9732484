/*
 * Gives the font base class its defaults, a zero text width and a half ascent, which stand until a
 * subclass overrides them.
 */
#include "PlugFont.h"

#include "MwMemberTable.h"

CPlugFont::CPlugFont()
{
}

CPlugFont::~CPlugFont()
{
}

MW_DEFINE_CLASS(CPlugFont, 0x0904D000, "CPlugFont", MwClass_Abstract);

MW_DEFINE_NO_CHUNKS(CPlugFont);

f32 CPlugFont::MeasureText(const std::u16string&, f32, const CTextFormatState&)
{
    return 0.f;
}

f32 CPlugFont::GetAscentRatio()
{
    return 0.5f;
}

MW_DEFINE_NO_MEMBERS(CPlugFont);
