# LUMORA_VERSION: the version of this build, for --version, the manual pages,
# the changelog and the package. PROJECT_VERSION is the release being made; a
# build from git adds how far it is from the last release tag (vX.Y.Z):
#   at the tag of PROJECT_VERSION         0.2.0
#   on the way to PROJECT_VERSION         0.2.0~git12.abc1234  (below 0.2.0)
#   past that tag, version not raised yet 0.2.0+git3.abc1234   (above 0.2.0)
# so each commit's package sorts above the one before and apt upgrades to it.
# A release is tagged before the version is raised for the next one (or the
# builds between would count from the start, then from the tag).
# Without git (a source tarball) it is PROJECT_VERSION.

set(LUMORA_VERSION ${PROJECT_VERSION})
# The date of the build's sources, for the changelog: the commit's, else now.
string(TIMESTAMP LUMORA_SOURCE_DATE "%s" UTC)

find_package(Git QUIET)
if(GIT_FOUND AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --short=7 HEAD
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE head OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE head_status ERROR_QUIET)
  if(head_status EQUAL 0)
    execute_process(COMMAND ${GIT_EXECUTABLE} describe --tags --abbrev=0 --match "v[0-9]*" HEAD
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE tag OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE tag_status ERROR_QUIET)
    if(tag_status EQUAL 0)
      set(range ${tag}..HEAD)
      string(REGEX REPLACE "^v" "" tag_version ${tag})
    else()
      set(range HEAD)
      set(tag_version "")
    endif()
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-list --count ${range}
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE since OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct HEAD
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE LUMORA_SOURCE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(tag_version VERSION_GREATER PROJECT_VERSION)
      message(FATAL_ERROR "The release tag ${tag} is past the project's version "
                          "${PROJECT_VERSION}: raise the version in CMakeLists.txt")
    elseif(tag_version VERSION_EQUAL PROJECT_VERSION)
      if(since GREATER 0)
        set(LUMORA_VERSION ${PROJECT_VERSION}+git${since}.${head})
      endif()
    else()
      set(LUMORA_VERSION ${PROJECT_VERSION}~git${since}.${head})
    endif()

    # A commit, a checkout or a new tag moves the version: configure again.
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --absolute-git-dir
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE git_dir OUTPUT_STRIP_TRAILING_WHITESPACE)
    foreach(moved logs/HEAD HEAD packed-refs refs/tags)
      if(EXISTS ${git_dir}/${moved})
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${git_dir}/${moved})
      endif()
    endforeach()
  else()
    message(STATUS "Version: git cannot read ${PROJECT_SOURCE_DIR}, so the version is "
                   "${PROJECT_VERSION} without the commits since the release")
  endif()
endif()
message(STATUS "Version: ${LUMORA_VERSION}")
