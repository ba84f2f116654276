# A layer's view: a folder in the build tree holding links to just the source
# folders that the layer may include. A layer compiles against its view (and
# the C host boundary), so an include that reaches a folder it may not see
# fails to compile instead of linking quietly. The plug-in's layers and the
# host's floors both build their views here.
#
# vlm_layer_view(VIEW ROOT FOLDER...) links ROOT/FOLDER as VIEW/FOLDER for
# every FOLDER, and records the view (global property VLM_LAYER_VIEWS) for
# the test that holds every view to its floors (tests/layers/).
function(vlm_layer_view view root)
  set_property(GLOBAL APPEND PROPERTY VLM_LAYER_VIEWS "${view}|${root}")
  foreach(visible ${ARGN})
    get_filename_component(parent ${view}/${visible} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT EXISTS ${view}/${visible})
      file(CREATE_LINK ${root}/${visible} ${view}/${visible} SYMBOLIC)
    endif()
  endforeach()
endfunction()
