#include "PlugVisualSeam.h"

namespace
{

SPlugVisualServices Services;

} // namespace

void PlugVisualServices_Install(const SPlugVisualServices& services)
{
    Services = services;
}

const SPlugVisualServices& PlugVisualServices_Get()
{
    return Services;
}
