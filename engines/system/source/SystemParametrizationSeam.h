#pragma once
// The parametrization sets as the file layer first saw them: the current set
// and the list of classes whose nods take no parametrization. Both now live
// with the sets themselves (SystemParametrizationStack.h); this header only
// forwards there, for the files that still include it.

#include "SystemParametrizationStack.h"
