# Sourced by the build commands: lets the compiler cache serve a fresh clone in any folder. Paths inside the
# checkout are hashed relative to it, the working directory is left out of the hash, and precompiled headers
# may be cached. Takes the checkout's root as its argument.
export CCACHE_BASEDIR="${1:?checkout root}"
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
