# Kestrum, AAX build: the same processor sources and identity as the VST 3 module.
include("${CMAKE_CURRENT_LIST_DIR}/../aax/QuorbellAax.cmake")
quorbell_add_aax_plugin(Kestrum)
