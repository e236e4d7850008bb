# The layers of the code and the floors of the game, lowest first. A folder includes its own layer or
# floor and those below it, never above: the build gives each library only the include paths it may
# use, and tools/check_includes.cmake reads the same lists to name an include that points up.

# The layers outside the game: each may include the folders listed after it.
set(RR_LAYER_engine engine)
set(RR_LAYER_platform platform)
set(RR_LAYER_frontend engine frontend)

# The game's floors, lowest first; the folders of one floor are separated by commas.
set(RR_GAME_FLOORS "core,content" "riding" "world" "race" "menus,ads,services" "scenes")

# rr_floor_folders(OUT N): the game folders of floor N and every floor below it.
function(rr_floor_folders out n)
  set(folders)
  foreach(i RANGE ${n})
    list(GET RR_GAME_FLOORS ${i} floor)
    string(REPLACE "," ";" floor "${floor}")
    list(APPEND folders ${floor})
  endforeach()
  set(${out} ${folders} PARENT_SCOPE)
endfunction()
