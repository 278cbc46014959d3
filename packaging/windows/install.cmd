@echo off
rem Registers the servers of this package: x64\ with the 64-bit regsvr32 on
rem a 64-bit Windows, x86\ with the 32-bit one everywhere. Run it as an
rem administrator, from any folder; the DLLs stay where they are.
setlocal
set "here=%~dp0"
set "action=Registered"
set "switch="
if /i "%~1"=="/u" (
  set "action=Unregistered"
  set "switch= /u"
)
set failed=0

rem A 64-bit Windows keeps its 32-bit programs in SysWOW64; a 32-bit command
rem prompt there reaches the 64-bit System32 as Sysnative.
set "sys32=%SystemRoot%\System32"
set "sys64="
if exist "%SystemRoot%\SysWOW64\regsvr32.exe" (
  set "sys32=%SystemRoot%\SysWOW64"
  set "sys64=%SystemRoot%\System32"
  if exist "%SystemRoot%\Sysnative\regsvr32.exe" set "sys64=%SystemRoot%\Sysnative"
)

if defined sys64 (
  call :run "%sys64%\regsvr32.exe" "x64\Newsvane.dll"
  call :run "%sys64%\regsvr32.exe" "x64\Transmuta.dll"
)
call :run "%sys32%\regsvr32.exe" "x86\Newsvane.dll"
call :run "%sys32%\regsvr32.exe" "x86\Transmuta.dll"

if %failed%==0 (
  echo Done.
) else (
  echo %failed% step^(s^) failed: is every DLL in place, and is this an administrator's command prompt?
)
exit /b %failed%

:run
"%~1" /s%switch% "%here%%~2"
if errorlevel 1 (
  echo FAILED: %~2 ^(regsvr32%switch% exit code %errorlevel%^)
  set /a failed+=1
) else (
  echo %action% %~2
)
exit /b 0
