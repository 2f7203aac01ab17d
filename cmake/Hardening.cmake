# Release builds (and so the Debian package) get the hardening that Debian's dpkg-buildflags
# applies with hardening=+all: strong stack protector, _FORTIFY_SOURCE=2, format checks,
# RELRO with immediate binding, position-independent executables; plus stack clash protection
# and, on x86-64, control-flow protection. Debug builds stay plain: _FORTIFY_SOURCE needs
# optimisation, and the sanitizer builds are Debug builds. `hardening-check` verifies the
# packaged executables (tools/check-install.sh).
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

set(_gemino_release "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
add_compile_options(
    "$<${_gemino_release}:-fstack-protector-strong;-fstack-clash-protection;-Wformat;-Werror=format-security>"
    "$<${_gemino_release}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i.86)$")
    add_compile_options("$<${_gemino_release}:-fcf-protection>")
endif()
add_link_options("$<${_gemino_release}:LINKER:-z,relro;LINKER:-z,now>")
