# The patient table (Classes/common/patients.toml) as C++: qc_patient_table(TARGET)
# writes patients_table.h and .cpp into the build folder from it, whenever it or
# its writer changes, and builds them into TARGET. Python 3.11 or later reads
# TOML on its own; Debian's interpreter is the one the asset generator uses too.
set(_qc_table ${CMAKE_CURRENT_LIST_DIR}/../Classes/common/patients.toml)
cmake_path(NORMAL_PATH _qc_table)
set(QC_PATIENT_TABLE ${_qc_table} CACHE FILEPATH "The patient table the game is built with (another one: to try a new patient)")
set(QC_PATIENT_TABLE_WRITER ${CMAKE_CURRENT_LIST_DIR}/../scripts/patient_table.py)
cmake_path(NORMAL_PATH QC_PATIENT_TABLE_WRITER)
find_program(QC_TABLE_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT QC_TABLE_PYTHON)
  find_program(QC_TABLE_PYTHON NAMES python3 REQUIRED)
endif()

function(qc_patient_table target)
  set(out ${CMAKE_BINARY_DIR}/generated/patients)
  add_custom_command(
    OUTPUT ${out}/patients_table.h ${out}/patients_table.cpp
    COMMAND ${QC_TABLE_PYTHON} ${QC_PATIENT_TABLE_WRITER} --cpp ${QC_PATIENT_TABLE} ${out}
    DEPENDS ${QC_PATIENT_TABLE} ${QC_PATIENT_TABLE_WRITER}
    COMMENT "Writing the patient table as C++"
    VERBATIM)
  target_sources(${target} PRIVATE ${out}/patients_table.h ${out}/patients_table.cpp)
  target_include_directories(${target} PUBLIC ${out})
endfunction()
