# The hardening Debian builds its packages with: checked string and memory calls where the size is
# known (_FORTIFY_SOURCE=2, which needs the optimiser, so only in the optimised builds), a guarded
# stack, position-independent programs, and the relocations resolved at start and then made
# read-only (full RELRO with BIND_NOW). The Windows leg links with its own toolchain's defaults.
if(WIN32)
    return()
endif()
set(optimised $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
add_compile_options(-fstack-protector-strong "$<${optimised}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()
add_link_options(LINKER:-z,relro LINKER:-z,now)
unset(optimised)
