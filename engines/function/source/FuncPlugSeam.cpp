/*
 * Instantiates the seam macro for IFuncPlugSeam under the name FuncPlugSeam.
 */
#include "FuncPlugSeam.h"

#include "ClassicSeam.h"

CLASSIC_DEFINE_SEAM(IFuncPlugSeam, FuncPlugSeam);
