// Every toolkit header at once.
#pragma once

#include "toolkit/console.h"
#include "toolkit/dir_files.h"
#include "toolkit/edit_field.h"
#include "toolkit/error_state.h"
#include "toolkit/file_handles.h"
#include "toolkit/format_using.h"
#include "toolkit/prompt_input.h"
#include "toolkit/random.h"
#include "toolkit/rounding.h"
#include "toolkit/text_output.h"
#include "toolkit/video.h"
