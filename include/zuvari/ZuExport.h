// Export macro for the exported interface. The library is built with hidden
// visibility, so only what carries ZU_EXPORT is visible to a host.
#pragma once

#if defined(_WIN32)
#  if defined(ZU_BUILDING_LIBRARY)
#    define ZU_EXPORT __declspec(dllexport)
#  else
#    define ZU_EXPORT __declspec(dllimport)
#  endif
#else
#  define ZU_EXPORT __attribute__((visibility("default")))
#endif

#define ZU_EXTERN_C extern "C" ZU_EXPORT
