#include "platform/Hresult.h"
