#pragma once
// Everything the screens call in the component library.
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/HostingScreenController.h"
#include "platform/lumaform/Modifiers.h"
