# Installs this build into a fresh prefix and builds host_minimo against it, as a
# host's own project would: find_package(kovrabank CONFIG) and, when pkg-config is
# at hand, kovrabank.pc. Then runs both hosts and the installed kovra-host.
#
# cmake -DKOVRA_BUILD=<build dir> -DKOVRA_WORK=<scratch dir> -DKOVRA_HOST_SRC=<host_minimo>
#       -DKOVRA_LIBDIR=<lib dir of the install> -DKOVRA_GENERATOR=... -DKOVRA_CXX=...
#       [-DKOVRA_LAUNCHER=ccache] -P instala_pacote.cmake

function(executa descricao)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(saida "${out}${err}" PARENT_SCOPE)
  set(rc "${rc}" PARENT_SCOPE)
endfunction()

function(exige descricao)
  executa("${descricao}" ${ARGN})
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${descricao} falhou (${rc}):\n${saida}")
  endif()
  set(saida "${saida}" PARENT_SCOPE)
endfunction()

function(contem descricao texto)
  string(FIND "${saida}" "${texto}" pos)
  if(pos EQUAL -1)
    message(FATAL_ERROR "${descricao}: falta \"${texto}\" na saída:\n${saida}")
  endif()
endfunction()

set(prefixo ${KOVRA_WORK}/prefixo)
file(REMOVE_RECURSE ${KOVRA_WORK})
file(MAKE_DIRECTORY ${KOVRA_WORK})

# 1. The install, and what a host needs from it.
exige("cmake --install" ${CMAKE_COMMAND} --install ${KOVRA_BUILD} --prefix ${prefixo})
foreach(arquivo include/kovrabank/kovrabank.h include/kovrabank/report.h include/kovrabank/version.h
                ${KOVRA_LIBDIR}/cmake/kovrabank/kovrabankConfig.cmake
                ${KOVRA_LIBDIR}/cmake/kovrabank/kovrabankConfigVersion.cmake
                ${KOVRA_LIBDIR}/pkgconfig/kovrabank.pc bin/kovra-host)
  if(NOT EXISTS ${prefixo}/${arquivo})
    message(FATAL_ERROR "A instalação não tem ${arquivo}")
  endif()
endforeach()
file(GLOB bibliotecas ${prefixo}/${KOVRA_LIBDIR}/libkovrabank.so*)
list(LENGTH bibliotecas n)
if(NOT n EQUAL 3)  # the file, the SONAME link and the development link
  message(FATAL_ERROR "Bibliotecas instaladas: ${bibliotecas}")
endif()

# 2. host_minimo through the CMake package.
set(lancador)
if(KOVRA_LAUNCHER)
  set(lancador -DCMAKE_CXX_COMPILER_LAUNCHER=${KOVRA_LAUNCHER})
endif()
exige("configuração de host_minimo" ${CMAKE_COMMAND} -S ${KOVRA_HOST_SRC} -B ${KOVRA_WORK}/host -G ${KOVRA_GENERATOR}
      -DCMAKE_CXX_COMPILER=${KOVRA_CXX} ${lancador} -DCMAKE_PREFIX_PATH=${prefixo})
exige("compilação de host_minimo" ${CMAKE_COMMAND} --build ${KOVRA_WORK}/host)

# A file that is no Itaú return: the library's reader refuses it in Portuguese.
set(estranho ${KOVRA_WORK}/estranho.RET)
file(WRITE ${estranho} "Este arquivo não é um retorno bancário.\n")
set(hosts ${KOVRA_WORK}/host/host_minimo)

# 3. The same main.cpp through kovrabank.pc.
find_program(PKG_CONFIG pkg-config)
if(PKG_CONFIG)
  set(ENV{PKG_CONFIG_PATH} ${prefixo}/${KOVRA_LIBDIR}/pkgconfig)
  exige("pkg-config" ${PKG_CONFIG} --cflags --libs kovrabank)
  separate_arguments(opcoes UNIX_COMMAND "${saida}")
  file(REAL_PATH ${prefixo}/${KOVRA_LIBDIR}/libkovrabank.so arquivo)
  exige("compilação com pkg-config" ${KOVRA_LAUNCHER} ${KOVRA_CXX} -std=c++20 ${KOVRA_HOST_SRC}/main.cpp
        "-DKOVRABANK_ARQUIVO=\"${arquivo}\"" ${opcoes} -Wl,-rpath,${prefixo}/${KOVRA_LIBDIR}
        -o ${KOVRA_WORK}/host_minimo_pc)
  list(APPEND hosts ${KOVRA_WORK}/host_minimo_pc)
endif()

foreach(host ${hosts})
  exige("${host}" ${host} ${estranho})
  contem("${host}" "O arquivo não é um retorno Itaú")
  contem("${host}" "retorno lido, processamento bloqueado")
  # A host compiled with another SDK gets the library's message and stops.
  executa("${host} de outro SDK" ${host} ${estranho} 999)
  if(rc EQUAL 0)
    message(FATAL_ERROR "${host}: um host do SDK 999 foi aceito:\n${saida}")
  endif()
  contem("${host} de outro SDK" "O sistema foi compilado com o SDK 999 da kovrabank")
endforeach()

# 4. The installed reference host finds the installed library by itself.
unset(ENV{KOVRABANK_LIBRARY})
executa("kovra-host instalado" ${prefixo}/bin/kovra-host retorno --banco itau --arquivo ${estranho}
        --db ${KOVRA_WORK}/db)
contem("kovra-host instalado" "O arquivo não é um retorno Itaú")
