/*
 * Exports marked symbols when ZKCALTESTMODEL_BUILD is defined; otherwise the macro is empty.
 */
#pragma once

#if defined(ZKCALTESTMODEL_BUILD)
#define ZKCALTESTMODEL_API __attribute__((visibility("default")))
#else
#define ZKCALTESTMODEL_API
#endif
