/*
 * The customer-accounts work of bench/peer_work_bench (its BM_Cuentas* phases) done by Harbour's
 * DBFCDX engine, so that bench/compare_peers.sh can set the two side by side. Build with
 *    hbmk2 -gtcgi cuentas.prg
 * and run in an empty folder: cuentas [records]   (default 1000000)
 *
 * One line per phase: its name, CPU ms, the peak resident MB reached during it, and what it
 * counted (records appended, seeks found, records walked, keys in the rebuilt name tag).
 */

#include "fileio.ch"

REQUEST DBFCDX

PROCEDURE Main( cRecords )

   LOCAL nN := iif( Empty( cRecords ), 1000000, Int( Val( cRecords ) ) )
   LOCAL aNames := Array( 100000 ), i

   rddSetDefault( "DBFCDX" )
   Set( _SET_EXCLUSIVE, .T. )

   Phase( "Append", {|| AppendAll( nN ) } )
   Phase( "SeekEachCode", {|| SeekEachCode( nN ) } )
   Phase( "WalkName", {|| WalkNames( .F. ) } )
   Phase( "WalkNameReadingCode", {|| WalkNames( .T. ) } )

   /* The keys are made before the phase, as the other side makes them. */
   FOR i := 1 TO Len( aNames )
      aNames[ i ] := NameOf( hb_RandomInt( 1, nN ), nN )
   NEXT
   Phase( "RandomNameSeeks", {|| SeekNames( aNames ) } )

   Phase( "Reindex", {|| ordListRebuild(), ordSetFocus( "NOMBRE" ), ordKeyCount() } )

   dbCloseArea()

   RETURN

/* i * 104729 reaches 4.2e11 at four million records, past 32 bits: Harbour's integers are
   64-bit here, and a double would still hold it exactly. */
STATIC FUNCTION NameOf( i, nN )
   RETURN "CLIENTE " + Str( ( i * 7919 ) % nN, 10 )

STATIC FUNCTION CodeOf( i, nN )
   RETURN "430" + StrZero( ( i * 104729 ) % nN, 9 )

STATIC FUNCTION AppendAll( nN )

   LOCAL i

   dbCreate( "CUENTAS", { { "NUMERO", "N", 8, 0 }, { "NOMBRE", "C", 64, 0 }, ;
                          { "CUENTA", "C", 12, 0 }, { "NOTAS", "M", 10, 0 } } )
   dbUseArea( .T.,, "CUENTAS",, .F. )
   ordCreate(, "NUMERO", "NUMERO", {|| FIELD->NUMERO } )
   ordCreate(, "NOMBRE", "UPPER(NOMBRE)", {|| Upper( FIELD->NOMBRE ) } )
   ordCreate(, "CUENTA", "CUENTA", {|| FIELD->CUENTA } )

   FOR i := 1 TO nN
      dbAppend()
      FIELD->NUMERO := i
      FIELD->NOMBRE := NameOf( i, nN )
      FIELD->CUENTA := CodeOf( i, nN )
      IF i % 10 == 0
         FIELD->NOTAS := "Nota del cliente " + Str( i )
      ENDIF
   NEXT
   dbCommit()

   RETURN LastRec()

STATIC FUNCTION SeekEachCode( nN )

   LOCAL i, nFound := 0

   ordSetFocus( "CUENTA" )
   FOR i := 1 TO nN
      IF dbSeek( "430" + StrZero( ( i * 31 ) % nN, 9 ) )
         ++nFound
      ENDIF
   NEXT

   RETURN nFound

STATIC FUNCTION WalkNames( lReadCode )

   LOCAL nCount := 0, nBytes := 0

   ordSetFocus( "NOMBRE" )
   dbGoTop()
   DO WHILE ! Eof()
      ++nCount
      IF lReadCode
         nBytes += Len( FIELD->CUENTA )
      ENDIF
      dbSkip()
   ENDDO

   RETURN nCount

STATIC FUNCTION SeekNames( aNames )

   LOCAL cName, nFound := 0

   ordSetFocus( "NOMBRE" )
   FOR EACH cName IN aNames
      IF dbSeek( cName )
         ++nFound
      ENDIF
   NEXT

   RETURN nFound

/* Runs one phase with the resident set's high-water mark reset first, and prints its line. */
STATIC PROCEDURE Phase( cName, bWork )

   LOCAL nStart, nCount

   ResetPeak()
   nStart := CpuMs()
   nCount := Eval( bWork )
   OutStd( PadR( cName, 20 ), Str( CpuMs() - nStart, 10, 1 ), "ms", ;
      Str( PeakMb(), 8, 1 ), "MB", Str( nCount, 10 ), hb_eol() )

   RETURN

/* Writing 5 to clear_refs resets VmHWM (Linux 4.0+); where it cannot, the process peak stays. */
STATIC PROCEDURE ResetPeak()

   LOCAL h := FOpen( "/proc/self/clear_refs", FO_WRITE )

   IF h != F_ERROR
      FWrite( h, "5" )
      FClose( h )
   ENDIF

   RETURN

STATIC FUNCTION PeakMb()

   LOCAL cStatus := ProcStatus()
   LOCAL nAt := At( "VmHWM:", cStatus )

   RETURN iif( nAt > 0, Val( SubStr( cStatus, nAt + 6, 20 ) ) / 1024, 0 )

/* The /proc files report a size of 0, so they are read in pieces until the end. */
STATIC FUNCTION ProcStatus()

   LOCAL h := FOpen( "/proc/self/status", FO_READ )
   LOCAL cText := "", cBuf, nRead

   IF h != F_ERROR
      DO WHILE .T.
         cBuf := Space( 4096 )
         nRead := FRead( h, @cBuf, 4096 )
         IF nRead <= 0
            EXIT
         ENDIF
         cText += Left( cBuf, nRead )
      ENDDO
      FClose( h )
   ENDIF

   RETURN cText

/* times(), behind hb_SecondsCPU(), counts in 10 ms ticks: too coarse for the shorter phases. */
#pragma BEGINDUMP
#include <time.h>
#include "hbapi.h"

HB_FUNC_STATIC( CPUMS )
{
   struct timespec ts;
   clock_gettime( CLOCK_PROCESS_CPUTIME_ID, &ts );
   hb_retnd( ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6 );
}
#pragma ENDDUMP
