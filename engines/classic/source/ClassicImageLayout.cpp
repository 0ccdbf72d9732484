/*
 * Frees both blocks with the layout; null pointers are left alone.
 */
#include "ClassicImageLayout.h"

CClassicImageLayout::~CClassicImageLayout()
{
    delete[] Pixels;
    delete[] SecondBlock;
}
