@echo off
rem Unregisters both bitnesses of the servers of this package, as
rem install.cmd registered them; every key they wrote is removed.
call "%~dp0install.cmd" /u
exit /b %errorlevel%
